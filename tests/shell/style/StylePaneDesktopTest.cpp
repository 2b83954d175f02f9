// A real drag of a chip, driven through the X server with xdotool (XTest), as a user's mouse would.
#include "shell/style/StyleEditor.h"
#include "shell/style/StyleOptionChip.h"
#include "shell/style/StylePane.h"

#include "shell/style/StyleTestHarness.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace brevilox;
using namespace brevilox::test;

namespace {

using Category = StyleModel::Category;

QStringList toneOrder(StyleEditor &editor)
{
    QStringList names;
    for (StyleOptionChip *chip : editor.chips(Category::Tone)) {
        names << chip->name();
    }
    return names;
}

QStringList point(const QPoint &p)
{
    return {"mousemove", QString::number(p.x()), QString::number(p.y())};
}

// Presses at `from`, moves in steps to `to` and holds there; then, once `holding` has looked at
// the state during the drag, releases. Runs from timers, because the drag runs its own event loop.
struct DragScript {
    QPoint from, to;
    std::function<void()> holding;
    bool finished = false;

    void run()
    {
        QStringList press = point(from);
        press << "mousedown" << "1";
        for (int step = 1; step <= 4; ++step) {
            press << point(from + (to - from) * step / 4) << "sleep" << "0.1";
        }
        press << point(to + QPoint(1, 0)) << "sleep" << "0.2";
        auto *pressing = new QProcess;
        QObject::connect(pressing, &QProcess::finished, pressing, [this, pressing] {
            pressing->deleteLater();
            // Give the drag a moment to see the last move, then look and release.
            QTimer::singleShot(200, [this] {
                holding();
                auto *release = new QProcess;
                QObject::connect(release, &QProcess::finished, release, [this, release] {
                    release->deleteLater();
                    finished = true;
                });
                release->start("xdotool", {"mouseup", "1"});
            });
        });
        pressing->start("xdotool", press);
    }
};

} // namespace

TEST(StylePaneDesktopTest, ARealDragReordersBeforeTheDropAndAReleaseOffAChipLeavesItClean)
{
    StyleTestHarness h;
    StylePane pane(StylePane::Dependencies{h.auth(), h.style(), h.scheduler, [] {}, catalogue::reader()});
    pane.resize(560, 640);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    pane.activateWindow();
    QTest::qWait(200);
    StyleEditor &editor = *pane.editor();
    ASSERT_EQ(toneOrder(editor), (QStringList{"Professional", "Friendly", "Casual"}));

    auto centre = [](QWidget *widget) { return widget->mapToGlobal(widget->rect().center()); };
    QStringList during;
    std::optional<QString> draggedDuring;
    DragScript onto{centre(editor.chip("Professional", Category::Tone)), centre(editor.chip("Casual", Category::Tone)),
                    [&] {
                        during = toneOrder(editor);
                        draggedDuring = editor.model().draggedOption();
                    }};
    onto.run();
    ASSERT_TRUE(StyleTestHarness::waitFor([&] { return onto.finished && !editor.isDragging(); }, 10000));
    EXPECT_EQ(draggedDuring, "Professional");
    EXPECT_EQ(during, (QStringList{"Friendly", "Casual", "Professional"})) << "moved while the button was held";
    EXPECT_EQ(toneOrder(editor), (QStringList{"Friendly", "Casual", "Professional"}));
    EXPECT_EQ(editor.model().draggedOption(), std::nullopt);

    // Released over the footer, off every chip: the order stays, the drag state is cleared.
    QTest::qWait(100);
    DragScript away{centre(editor.chip("Friendly", Category::Tone)),
                    editor.saveButton()->mapToGlobal(QPoint(-120, editor.saveButton()->height() / 2)), [] {}};
    away.run();
    ASSERT_TRUE(StyleTestHarness::waitFor([&] { return away.finished && !editor.isDragging(); }, 10000));
    QTest::qWait(100);
    EXPECT_EQ(toneOrder(editor), (QStringList{"Friendly", "Casual", "Professional"}));
    EXPECT_EQ(editor.model().draggedOption(), std::nullopt);
    EXPECT_FALSE(editor.isDragging());

    // The dragged option deleted while the drag runs: its chip goes once the drag is over.
    QTest::qWait(100);
    DragScript deleting{centre(editor.chip("Casual", Category::Tone)),
                        editor.saveButton()->mapToGlobal(QPoint(-120, editor.saveButton()->height() / 2)),
                        [&] { editor.model().deleteOption("Casual", Category::Tone); }};
    deleting.run();
    ASSERT_TRUE(StyleTestHarness::waitFor([&] { return deleting.finished && !editor.isDragging(); }, 10000));
    QTest::qWait(100);
    EXPECT_EQ(toneOrder(editor), (QStringList{"Friendly", "Professional"}));
    EXPECT_EQ(editor.model().draggedOption(), std::nullopt);
}
