// The panel from the keyboard on the real desktop: the real panel window under a window manager,
// keys and clicks sent through XTest (xdotool) as a user's would arrive, never focus set from code.
#include "base/TimerScheduler.h"
#include "core/i18n/LanguageManager.h"
#include "panel/AnswerEditor.h"
#include "panel/PanelController.h"
#include "panel/PanelRootView.h"
#include "panel/PanelWindow.h"
#include "platform/linux/LinuxScreens.h"
#include "support/DesktopKeys.h"
#include "support/PanelGraph.h"

#include "fakes/FakeGlobalInputMonitor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox {
namespace {

using test::describeAt;
using test::key;
using test::xdotool;
using Kind = PanelViewModel::Screen::Kind;

// A real click at `point` of `widget`.
void click(const QWidget *widget, const QPoint &point)
{
    const QPoint at = widget->mapToGlobal(point);
    // No --sync: it waits for the pointer to move, forever when it already stands there.
    ASSERT_TRUE(xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
    QTest::qWait(150);
}

class PanelKeyboardDesktopTest : public ::testing::Test {
protected:
    PanelKeyboardDesktopTest()
        : graph(test::PanelGraph<TimerScheduler>::Capture::Recorded),
          controller(
              graph.model,
              [this](PanelViewModel &viewModel) -> QWidget * {
                  return new PanelRootView(viewModel, graph.scheduler, [] {});
              },
              PanelController::Environment{graph.scheduler, input, graph.workspace, languages,
                                           &LinuxScreens::pointerLocation, &LinuxScreens::screens})
    {
        graph.secrets.items.insert(KeychainManager::kAccount, "session-token");
    }

    // Opens the panel as the hotkey does, on a captured text with `command` selected.
    void open(const QString &command)
    {
        graph.selection.selectCommand(command);
        controller.show(PanelVisibilityPolicy::OpenReason::Hotkey, false, QPointF(600, 300));
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.panel().isShown(); }, 5000));
        CapturedText captured;
        captured.text = QStringLiteral("Hello wrold");
        captured.source = CapturedText::Source::Accessibility;
        captured.appPID = graph.kSourcePid;
        captured.appName = QStringLiteral("Editor");
        graph.model.setCaptured(captured);
        graph.model.setScreen(PanelViewModel::Screen::command());
        ASSERT_TRUE(QTest::qWaitFor([&] { return graph.model.screen().kind == Kind::Command; }, 5000));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&controller.panel()));
        QTest::qWait(200);
    }
    void showResult(const QString &answer)
    {
        graph.model.run(false);
        ASSERT_FALSE(graph.processor.calls.empty());
        graph.processor.answer(answer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return graph.model.screen().kind == Kind::Result; }, 5000));
        QTest::qWait(200);
    }
    QWidget *focus() const { return QApplication::focusWidget(); }
    // The panel's controls that take the focus by Tab, as a user sees them.
    QList<QWidget *> tabControls() const
    {
        QList<QWidget *> controls;
        for (QWidget *widget : controller.panel().findChildren<QWidget *>()) {
            if (widget->isVisibleTo(&controller.panel()) && widget->isEnabled()
                && (widget->focusPolicy() & Qt::TabFocus)) {
                controls << widget;
            }
        }
        return controls;
    }
    // Walks the panel with `keyName` until the focus comes back where it began; the widgets in order.
    QList<QWidget *> walk(const QString &keyName)
    {
        QList<QWidget *> seen;
        for (int i = 0; i < 40; ++i) {
            key(keyName);
            QWidget *now = focus();
            if (!seen.isEmpty() && now == seen.constFirst()) {
                break;
            }
            seen << now;
        }
        return seen;
    }

    test::PanelGraph<TimerScheduler> graph;
    test::FakeGlobalInputMonitor input;
    LanguageManager languages{graph.defaults};
    PanelController controller;
};

TEST_F(PanelKeyboardDesktopTest, TypedKeysGoIntoTheAnswerBoxTheUserClicked)
{
    open(QStringLiteral("rewrite"));
    showResult(QStringLiteral("Hello world"));
    auto *editor = controller.panel().findChild<AnswerEditor *>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());

    // A click into the answer, to its end by key, then typing as the user does.
    click(editor, editor->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return focus() == editor; }, 3000)) << describeAt(focus()).toStdString();
    key(QStringLiteral("ctrl+End"));
    ASSERT_TRUE(xdotool({"type", "--delay", "30", "!!"}));
    key(QStringLiteral("BackSpace"));
    ASSERT_TRUE(xdotool({"type", "--delay", "30", " ok"}));

    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->answer() == QStringLiteral("Hello world! ok"); }, 3000))
        << editor->answer().toStdString();
    EXPECT_EQ(focus(), editor) << describeAt(focus()).toStdString();
    EXPECT_EQ(graph.model.resultText(), QStringLiteral("Hello world! ok"));

    // A click on a button (copy: it takes no focus by a click) leaves the focus in the box.
    QWidget *copy = nullptr;
    for (QAbstractButton *button : controller.panel().findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->accessibleName().startsWith(QStringLiteral("Copy"))) {
            copy = button;
        }
    }
    ASSERT_NE(copy, nullptr);
    click(copy, copy->rect().center());
    EXPECT_EQ(focus(), editor) << describeAt(focus()).toStdString();
}

TEST_F(PanelKeyboardDesktopTest, TabAndShiftTabReachEveryControlOfEachScreenInReadingOrder)
{
    open(QStringLiteral("rewrite"));
    std::optional<QueryCategory> several;
    for (const QueryCategory &category : graph.prompts.modifierCategoriesArray()) {
        if (category.isMultiQueryAllowed && !several) {
            several = category;
        }
    }
    ASSERT_TRUE(several);
    using Screen = PanelViewModel::Screen;
    for (const Screen &screen : {Screen::command(), Screen::commandPicker(), Screen::modifierPicker(*several),
                                 Screen::result()}) {
        SCOPED_TRACE(int(screen.kind));
        if (screen.kind == Kind::Result) {
            graph.model.setScreen(Screen::command());
            showResult(QStringLiteral("Hello world"));
        } else {
            graph.model.setScreen(screen);
            QTest::qWait(200);
        }
        const QList<QWidget *> controls = tabControls();
        const QList<QWidget *> forward = walk(QStringLiteral("Tab"));
        QStringList names;
        for (QWidget *widget : forward) {
            names << describeAt(widget);
        }
        const std::string walked = names.join(" → ").toStdString();
        // Every control once, nothing else (no stop without a ring: the window, a scroll area).
        EXPECT_EQ(forward.size(), controls.size()) << walked;
        for (QWidget *control : controls) {
            EXPECT_TRUE(forward.contains(control)) << describeAt(control).toStdString() << " not reached: " << walked;
        }
        // Rows from top to bottom, each from left to right: going round, the walk steps back up once.
        int stepsBack = 0;
        for (qsizetype i = 0; i < forward.size(); ++i) {
            QWidget *from = forward.at(i);
            QWidget *to = forward.at((i + 1) % forward.size());
            const QRect a(from->mapTo(&controller.panel(), QPoint()), from->size());
            const QRect b(to->mapTo(&controller.panel(), QPoint()), to->size());
            const bool sameRow = std::abs(b.top() - a.top()) < a.height() / 2;
            stepsBack += (sameRow ? b.left() > a.left() : b.top() > a.top()) ? 0 : 1;
        }
        EXPECT_EQ(stepsBack, 1) << walked;
        // Backwards, the same controls in the opposite order.
        const QList<QWidget *> backward = walk(QStringLiteral("shift+Tab"));
        QList<QWidget *> reversed(forward.crbegin(), forward.crend());
        ASSERT_EQ(backward.size(), forward.size()) << walked;
        std::rotate(reversed.begin(), std::find(reversed.begin(), reversed.end(), backward.constFirst()),
                    reversed.end());
        EXPECT_EQ(backward, reversed) << walked;
    }
}

TEST_F(PanelKeyboardDesktopTest, SpacePicksTheFocusedChipAndAClickLeavesNoRing)
{
    open(QStringLiteral("rewrite"));
    graph.model.setScreen(PanelViewModel::Screen::commandPicker());
    ASSERT_TRUE(QTest::qWaitFor([&] { return graph.model.screen().kind == Kind::CommandPicker; }, 3000));
    QTest::qWait(200);
    // Tab to the first command chip of the grid, then Space.
    QAbstractButton *chip = nullptr;
    for (int i = 0; i < 10 && !chip; ++i) {
        key(QStringLiteral("Tab"));
        auto *button = qobject_cast<QAbstractButton *>(focus());
        if (button && button->isCheckable()) {
            chip = button;
        }
    }
    ASSERT_NE(chip, nullptr) << describeAt(focus()).toStdString();
    key(QStringLiteral("space"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return graph.model.screen().kind != Kind::CommandPicker; }, 3000))
        << "Space on " << describeAt(chip).toStdString() << " did nothing";

    // Picked with the mouse, a chip takes no focus and so shows no ring.
    graph.model.setScreen(PanelViewModel::Screen::commandPicker());
    QTest::qWait(200);
    QAbstractButton *picked = nullptr;
    for (QAbstractButton *button : controller.panel().findChildren<QAbstractButton *>()) {
        if (button->isCheckable() && button->isVisible()) {
            picked = button;
            break;
        }
    }
    ASSERT_TRUE(picked && picked->isCheckable());
    click(picked, picked->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return graph.model.screen().kind != Kind::CommandPicker; }, 3000));
    QWidget *now = focus();
    EXPECT_TRUE(!now || now == &controller.panel() || !now->isVisible()) << describeAt(now).toStdString();
}

} // namespace
} // namespace brevilox
