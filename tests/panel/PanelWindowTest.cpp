/*
 * Checks PanelWindow against a live Qt window: its window type, flags and attributes, how a
 * fractional origin becomes its frame, when the `interacted` signal fires, dragging by the
 * background, and masking when a compositor starts or stops. `Content` fills a panel with a
 * button, a field and a Ctrl+R shortcut, and logs each reaction in order. `shownWindow` places,
 * shows and activates the panel, then waits until it is exposed and active. Each test builds its
 * own panel, so no state is shared between tests.
 */
#include "panel/PanelWindow.h"
#include "fakes/FakeCompositorWatch.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

using namespace brevilox;

namespace {

// Content with a button at the top, a text field below it and a Ctrl+R shortcut; the rest is
// background. Everything that happens is written to `log`.
struct Content {
    // Every reaction, including the panel's `interacted` signal, is appended to one log, so a test
    // can check both the count of entries and that "interaction" comes before the widget's own
    // entry.
    explicit Content(PanelWindow &panel)
    {
        auto *view = new QWidget;
        button = new QPushButton(QStringLiteral("Run"), view);
        button->setGeometry(0, 0, 100, 30);
        field = new QLineEdit(view);
        field->setGeometry(0, 40, 200, 30);
        auto *shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+R")), view);
        // `pressed` rather than `clicked`, so the entry is logged on the press itself, not on the
        // release.
        QObject::connect(button, &QPushButton::pressed, [this] { log << "button"; });
        // `textEdited` carries the whole text of the field, so two typed keys log "field:a" and
        // then "field:ab", not just the newest character.
        QObject::connect(field, &QLineEdit::textEdited, [this](const QString &text) { log << "field:" + text; });
        QObject::connect(shortcut, &QShortcut::activated, [this] { log << "shortcut"; });
        panel.setContentView(view);
        QObject::connect(&panel, &PanelWindow::interacted, [this] { log << "interaction"; });
    }
    QPushButton *button;
    QLineEdit *field;
    QStringList log;
};

// Always starts the panel at origin (100,100); the drag test below computes its expected position
// from that point. Returns null when the panel has no native window, so callers must assert before
// using the result.
QWindow *shownWindow(PanelWindow &panel)
{
    panel.setFrameOrigin(QPointF(100, 100));
    panel.showOnTop();
    panel.activate();
    QWindow *window = panel.windowHandle();
    if (window) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // Activation is asynchronous, so this polls for up to one second instead of checking once.
        EXPECT_TRUE(QTest::qWaitFor([window] { return window->isActive(); }, 1000));
    }
    return window;
}

} // namespace

TEST(PanelWindowTest, IsAFramelessFloatingToolWindowThatCanTakeTheKeyboard)
{
    PanelWindow panel;
    EXPECT_EQ(panel.windowType(), Qt::Tool);
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating)); // showing alone never takes the focus
    // 440 × 440 is the size before any compositor watch is set.
    EXPECT_EQ(panel.size(), QSize(440, 440));
    EXPECT_FALSE(panel.isShown());

    auto *view = new QWidget;
    panel.setContentView(view);
    // The fractional origin is rounded: 120.4 gives 120 and 80.6 gives 81, as the expected frame
    // shows.
    panel.setFrameOrigin(QPointF(120.4, 80.6));
    panel.showOnTop();
    EXPECT_TRUE(panel.isShown());
    EXPECT_EQ(panel.frame(), QRectF(120, 81, 440, 440));
    // The content view is stretched to fill the whole panel.
    EXPECT_EQ(view->geometry(), QRect(0, 0, 440, 440));

    panel.activate();
    EXPECT_TRUE(QTest::qWaitFor([&panel] { return panel.isActiveWindow(); }, 1000));
    panel.hide();
    EXPECT_FALSE(panel.isShown());
}

TEST(PanelWindowTest, ReportsEveryPressOnceBeforeTheContentSeesIt)
{
    PanelWindow panel;
    Content content(panel);
    QWindow *window = shownWindow(panel);
    ASSERT_NE(window, nullptr);

    struct Case {
        const char *name;
        std::function<void()> act;
        QStringList expected;
    };
    // The cases run in order and share one field: after "a key typed into a field" the field holds
    // "a", so the later B presses log "ab" and then "abb". Each press must log exactly one
    // "interaction", and it must come first.
    const std::vector<Case> cases = {
        {"left press on a button", [&] { QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10)); },
         {"interaction", "button"}},
        {"right press on the background", [&] { QTest::mouseClick(window, Qt::RightButton, {}, QPoint(300, 300)); },
         {"interaction"}},
        {"middle press on the background",
         [&] { QTest::mouseClick(window, Qt::MiddleButton, {}, QPoint(300, 300)); }, {"interaction"}},
        {"a key typed into a field", [&] {
             // Gives the field the focus so the key reaches it; the shortcut case that follows
             // leaves the field's text as it was.
             content.field->setFocus();
             QTest::keyClick(window, Qt::Key_A);
         }, {"interaction", "field:a"}},
        {"a shortcut", [&] { QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier); }, {"interaction", "shortcut"}},
        {"the same key twice", [&] {
             QTest::keyClick(window, Qt::Key_B);
             QTest::keyClick(window, Qt::Key_B);
         }, {"interaction", "field:ab", "interaction", "field:abb"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared before each case, so a leftover entry from one case cannot pass or
        // fail the next.
        content.log.clear();
        c.act();
        EXPECT_EQ(content.log, c.expected);
    }

    // Presses in another window of ours are not the panel's.
    QWidget other;
    // At x = 700 this window lies clear of the panel, which spans x 100 to 540.
    other.setGeometry(700, 100, 100, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    content.log.clear();
    QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClick(other.windowHandle(), Qt::Key_A);
    // The log is joined into one string so that any unexpected entries are printed.
    EXPECT_TRUE(content.log.isEmpty()) << content.log.join(',').toStdString();
}

TEST(PanelWindowTest, DraggingTheBackgroundMovesThePanelButNotAPressOnAControl)
{
    PanelWindow panel;
    Content content(panel);
    QWindow *window = shownWindow(panel);
    ASSERT_NE(window, nullptr);

    // A drag from (300,300) to (350,320) moves by (50,20), so the origin goes from (100,100) to
    // (150,120).
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseMove(window, QPoint(350, 320));
    // The pointer has not moved since; the window has moved under it.
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(panel.frame().topLeft(), QPointF(150, 120));

    // A press that starts on the button is the button's, so the move that follows leaves the frame
    // where it is.
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(10, 10)); // on the button
    QTest::mouseMove(window, QPoint(60, 60));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(panel.frame().topLeft(), QPointF(150, 120));
}

// Without a compositor the window is cut to the rounded card (no black corners); with one it stays
// translucent and unmasked; a compositor that starts or stops later is followed.
TEST(PanelWindowTest, WithoutACompositorTheWindowIsCutToTheRoundedCard)
{
    // Starts with compositing on. The watch is declared before the window, so it is destroyed
    // after the window is.
    test::FakeCompositorWatch watch(true); // outlives the window
    PanelWindow window;
    window.setFrameOrigin(QPointF(100, 60));
    window.setCompositorWatch(watch);
    const QRectF card(100, 60, PanelWindow::kSide, PanelWindow::kSide);
    // With a compositor: translucent, unmasked, the shadow drawn around the card, which stays put.
    EXPECT_FALSE(window.isMasked());
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window.drawsShadow());
    EXPECT_EQ(window.frame(), card);
    // With a compositor the window grows by the shadow margin on each side, while `frame()` still
    // reports only the card.
    EXPECT_EQ(window.width(), PanelWindow::kSide + 2 * PanelWindow::kShadowMargin);
    // Setting the same origin again must not shift the card by the shadow margin.
    window.setFrameOrigin(QPointF(100, 60));
    EXPECT_EQ(window.frame(), card);

    // Turning compositing off must mask the window, drop the shadow and shrink the window to the
    // card, with no call on the window itself.
    watch.setCompositing(false);
    ASSERT_TRUE(window.isMasked());
    EXPECT_FALSE(window.drawsShadow());
    EXPECT_EQ(window.frame(), card);
    EXPECT_EQ(window.width(), PanelWindow::kSide);
    const int side = PanelWindow::kSide;
    // Points one pixel in from each corner must fall outside the rounded mask.
    for (const QPoint corner : {QPoint(1, 1), QPoint(side - 2, 1), QPoint(1, side - 2), QPoint(side - 2, side - 2)}) {
        EXPECT_FALSE(window.mask().contains(corner)) << corner.x() << "," << corner.y();
    }
    // Edge midpoints, the centre and (14,14) must lie inside the mask.
    for (const QPoint inside : {QPoint(side / 2, 0), QPoint(0, side / 2), QPoint(side / 2, side / 2), QPoint(14, 14)}) {
        EXPECT_TRUE(window.mask().contains(inside)) << inside.x() << "," << inside.y();
    }

    watch.setCompositing(true);
    EXPECT_FALSE(window.isMasked());
    // When compositing comes back the mask is cleared entirely, not just widened.
    EXPECT_TRUE(window.mask().isEmpty());
    EXPECT_EQ(window.frame(), card);
}
