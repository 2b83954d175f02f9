#include "capture/FloatingIconView.h"
#include "capture/IconHostView.h"
#include "capture/IconWindow.h"
#include "fakes/FakeCompositorWatch.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevilox;

namespace {

// Processes events until `done` holds or a second has passed (animations run on real time).
template<typename Predicate>
bool processEventsUntil(Predicate done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

} // namespace

TEST(IconWindowTest, IsAFramelessTopToolWindowThatNeverTakesFocus)
{
    FloatingIconState state;
    IconWindow window(state);
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_EQ(window.windowType(), Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(window.size(), QSize(32, 32));
    EXPECT_FALSE(window.isShown());

    window.setFrame(QRectF(300, 400, 32, 32));
    window.showOnTop();
    EXPECT_TRUE(window.isShown());
    EXPECT_EQ(window.frame(), QRectF(300, 400, 32, 32));
    EXPECT_EQ(window.geometry(), QRect(300, 400, 32, 32));
    EXPECT_FALSE(window.isActiveWindow());
    EXPECT_NE(QApplication::focusWidget(), window.hostView());

    window.hideWindow();
    EXPECT_FALSE(window.isShown());
}

TEST(IconWindowTest, HostViewReportsHoverAndTakesEveryPress)
{
    FloatingIconState state;
    IconWindow window(state);
    QList<bool> hovers;
    int clicks = 0;
    int moves = 0;
    window.setHandlers([&hovers](bool entered) { hovers << entered; }, [&clicks] { ++clicks; }, [&moves] { ++moves; });
    window.setFrame(QRectF(10, 10, 32, 32));
    window.showOnTop();

    QEnterEvent enter(QPointF(16, 16), QPointF(16, 16), QPointF(26, 26));
    QCoreApplication::sendEvent(window.hostView(), &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window.hostView(), &leave);
    EXPECT_EQ(hovers, (QList<bool>{true, false}));

    // A press in the middle, over the drawing, reaches the host view; a right press does not count.
    EXPECT_EQ(window.childAt(16, 16), window.hostView());
    // Through the window system, so that Qt routes the press as it would a real one.
    QWindow *handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(16, 16));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(16, 16));
    QTest::mousePress(handle, Qt::RightButton, {}, QPoint(16, 16));
    QTest::mouseRelease(handle, Qt::RightButton, {}, QPoint(16, 16));
    EXPECT_EQ(clicks, 1);

    // Moves over the icon are reported without a button held (mouse tracking).
    QTest::mouseMove(handle, QPoint(20, 20));
    EXPECT_GE(moves, 1);
}

TEST(IconWindowTest, HelpTextIsTheTooltipAndTheButtonsName)
{
    FloatingIconState state;
    IconWindow window(state);
    window.setHelpText(QStringLiteral("Open the assistant"));
    EXPECT_EQ(window.hostView()->toolTip(), QStringLiteral("Open the assistant"));

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(window.hostView());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Open the assistant"));
}

TEST(FloatingIconViewTest, GrowsWhileHoveredAndShrinksBack)
{
    FloatingIconState state;
    FloatingIconView view(state);
    EXPECT_EQ(view.size(), QSize(32, 32));
    EXPECT_DOUBLE_EQ(view.currentScale(), 1.0);

    state.setHovering(true);
    EXPECT_DOUBLE_EQ(view.targetScale(), 1.12);
    ASSERT_TRUE(processEventsUntil([&] { return view.currentScale() == 1.12; }));

    // Grown, the ring (radius 12, line 1) reaches nearer the edge: 16 - 12.5 × 1.12 = 2 from it,
    // against 3.5 at rest.
    QImage grown(32, 32, QImage::Format_ARGB32_Premultiplied);
    grown.fill(Qt::transparent);
    view.render(&grown, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_GT(qAlpha(grown.pixel(2, 16)), 0);

    state.setHovering(false);
    ASSERT_TRUE(processEventsUntil([&] { return view.currentScale() == 1.0; }));
    QImage resting(32, 32, QImage::Format_ARGB32_Premultiplied);
    resting.fill(Qt::transparent);
    view.render(&resting, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(qAlpha(resting.pixel(2, 16)), 0);
    EXPECT_EQ(resting.pixel(6, 16), QColor(Qt::white).rgba()); // the white disc
    EXPECT_GT(qAlpha(resting.pixel(16, 16)), 200);               // the logo in the middle
}

// Without a compositor the icon's transparent corners would show black: the window is cut to the
// disc, grows with it on hover, and a compositor starting or stopping later is followed.
TEST(IconWindowTest, WithoutACompositorTheWindowIsCutToTheDisc)
{
    test::FakeCompositorWatch watch(false); // outlives the window
    FloatingIconState state;
    IconWindow window(state);
    window.setCompositorWatch(watch);

    const QPoint centre(IconWindow::kSide / 2, IconWindow::kSide / 2);
    const QPoint corner(1, 1);
    const QPoint nearHoverEdge(centre.x() + 12, centre.y()); // outside the 24 px disc, inside the grown one
    ASSERT_TRUE(window.isMasked());
    EXPECT_TRUE(window.mask().contains(centre));
    EXPECT_FALSE(window.mask().contains(corner));
    EXPECT_FALSE(window.mask().contains(nearHoverEdge));

    state.setHovering(true);
    ASSERT_TRUE(processEventsUntil([&] { return window.iconView()->currentScale() == FloatingIconView::kHoverScale; }));
    EXPECT_TRUE(window.mask().contains(nearHoverEdge));

    watch.setCompositing(true);
    EXPECT_FALSE(window.isMasked());
    EXPECT_TRUE(window.mask().isEmpty());
    watch.setCompositing(false);
    EXPECT_TRUE(window.isMasked());
    EXPECT_FALSE(window.mask().contains(corner));
}
