#include "capture/FloatingIconController.h"
#include "core/i18n/Localization.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace brevilox;
using namespace std::chrono_literals;
using test::ManualScheduler;

namespace {

// The icon's window without a display: records what the controller asks of it and lets the test
// play the pointer's part.
struct FakeIconWindow final : IconWindowing {
    bool shown = false;
    QRectF currentFrame;
    QString helpText;
    QStringList calls;
    std::function<void(bool)> hover;
    std::function<void()> click;
    std::function<void()> move;

    bool isShown() const override { return shown; }
    QRectF frame() const override { return currentFrame; }
    void setFrame(const QRectF &frame) override
    {
        calls << QStringLiteral("setFrame");
        currentFrame = frame;
    }
    void showOnTop() override
    {
        calls << QStringLiteral("showOnTop");
        shown = true;
    }
    void hideWindow() override
    {
        calls << QStringLiteral("hideWindow");
        shown = false;
    }
    void setHelpText(const QString &text) override { helpText = text; }
    void setHandlers(std::function<void(bool)> onHover, std::function<void()> onClick,
                     std::function<void()> onMove) override
    {
        hover = std::move(onHover);
        click = std::move(onClick);
        move = std::move(onMove);
    }
};

struct Opened {
    QRectF frame;
    bool clicked;
};

const QRectF kFrame(100, 200, 32, 32);
const QRectF kOtherFrame(400, 500, 32, 32);
const QPointF kInside(110, 210);
const QPointF kOutside(50, 50);

class FloatingIconControllerTest : public ::testing::Test {
protected:
    FloatingIconControllerTest()
        : controller(
              scheduler, [this] { return pointer; },
              [this](FloatingIconState &) {
                  auto window = std::make_unique<FakeIconWindow>();
                  fake = window.get();
                  return window;
              })
    {
        QObject::connect(&controller, &FloatingIconController::openRequested,
                         [this](const QRectF &frame, bool clicked) { opened.append({frame, clicked}); });
    }

    // The pointer moves to `to` and crosses into the icon.
    void enterAt(QPointF to)
    {
        pointer = to;
        fake->hover(true);
    }
    void leave(QPointF to = kOutside)
    {
        pointer = to;
        fake->hover(false);
    }

    ManualScheduler scheduler;
    QPointF pointer = kOutside;
    FakeIconWindow *fake = nullptr;
    FloatingIconController controller;
    QList<Opened> opened;
};

} // namespace

TEST_F(FloatingIconControllerTest, ShowPlacesTheIconInFrontWithItsHelp)
{
    EXPECT_FALSE(fake->shown);
    controller.show(kFrame);
    EXPECT_TRUE(fake->shown);
    EXPECT_EQ(fake->currentFrame, kFrame);
    EXPECT_EQ(fake->helpText, localized(QStringLiteral("mac.icon.help")));
    EXPECT_FALSE(controller.restingPointer().has_value()); // the pointer was elsewhere
}

// An icon that appears under a still pointer counts as hovered only once the pointer has moved
// more than 2.0 from where it was.
TEST_F(FloatingIconControllerTest, RestingPointerCountsOnlyAfterRealMovement)
{
    const struct {
        QPointF offset;
        bool hovers;
    } cases[] = {
        {{0, 0}, false},
        {{0, 2.0}, false}, // exactly 2.0 away
        {{-2.0, 0}, false},
        {{1.2, 1.7}, true},  // just beyond 2.0
        {{3, 0}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x() << "," << c.offset.y());
        controller.hide();
        pointer = kInside;
        controller.show(kOtherFrame); // somewhere else first, so the next show is a move
        controller.show(kFrame);
        ASSERT_EQ(controller.restingPointer(), kInside);

        enterAt(kInside + c.offset);
        EXPECT_EQ(controller.state().isHovering(), c.hovers);
        EXPECT_EQ(controller.hasHoverTimer(), c.hovers);
    }
}

// On X11 a window that appears under the pointer is entered at once: that enter is ignored, and the
// hover starts when the pointer then moves more than 2.0 over the icon.
TEST_F(FloatingIconControllerTest, RestingPointerThatThenMovesOverTheIconStartsTheHover)
{
    pointer = kInside;
    controller.show(kFrame);
    enterAt(kInside);
    EXPECT_FALSE(controller.state().isHovering());

    pointer = kInside + QPointF(1.5, 0);
    fake->move();
    EXPECT_FALSE(controller.hasHoverTimer());

    pointer = kInside + QPointF(3, 0);
    fake->move();
    EXPECT_TRUE(controller.state().isHovering());
    fake->move(); // further moves do not restart the wait
    scheduler.advance(500ms);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_FALSE(opened[0].clicked);
}

TEST_F(FloatingIconControllerTest, MovingOutAndBackInCountsAtOnce)
{
    pointer = kInside;
    controller.show(kFrame);
    leave(kInside); // the pointer leaves and comes back to the same spot
    enterAt(kInside);
    EXPECT_TRUE(controller.state().isHovering());
    scheduler.advance(500ms);
    ASSERT_EQ(opened.size(), 1);
}

TEST_F(FloatingIconControllerTest, RestingPointerIsKeptWhenShownAgainInPlace)
{
    pointer = kInside;
    controller.show(kFrame);
    pointer = kOutside; // where the pointer is now does not matter for an icon that did not move
    controller.show(kFrame);
    EXPECT_EQ(controller.restingPointer(), kInside);
}

TEST_F(FloatingIconControllerTest, HoverOpensAfterHalfASecond)
{
    controller.show(kFrame);
    enterAt(kInside);
    EXPECT_TRUE(controller.state().isHovering());
    scheduler.advance(499ms);
    EXPECT_TRUE(opened.isEmpty());
    scheduler.advance(1ms);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].frame, kFrame);
    EXPECT_FALSE(opened[0].clicked);
    // Hidden before the panel was asked for.
    EXPECT_FALSE(fake->shown);
    EXPECT_FALSE(controller.state().isHovering());
    EXPECT_FALSE(controller.hasHoverTimer());
}

TEST_F(FloatingIconControllerTest, LeavingOrHidingBeforeHalfASecondCancelsTheOpening)
{
    controller.show(kFrame);
    enterAt(kInside);
    scheduler.advance(400ms);
    leave();
    EXPECT_FALSE(controller.state().isHovering());
    scheduler.advance(1s);
    EXPECT_TRUE(opened.isEmpty());

    enterAt(kInside);
    scheduler.advance(400ms);
    controller.hide();
    scheduler.advance(1s);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(controller.state().isHovering());

    // A hidden icon ignores the pointer.
    fake->hover(true);
    EXPECT_FALSE(controller.hasHoverTimer());
}

// A new hover event restarts the half second.
TEST_F(FloatingIconControllerTest, EveryHoverEventRestartsTheTimer)
{
    controller.show(kFrame);
    enterAt(kInside);
    scheduler.advance(300ms);
    enterAt(kInside + QPointF(5, 5));
    scheduler.advance(300ms);
    EXPECT_TRUE(opened.isEmpty());
    scheduler.advance(200ms);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(FloatingIconControllerTest, ClickOpensAtOnce)
{
    controller.show(kFrame);
    enterAt(kInside);
    fake->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].frame, kFrame);
    EXPECT_TRUE(opened[0].clicked);
    EXPECT_FALSE(fake->shown);
    EXPECT_FALSE(controller.state().isHovering());
    scheduler.advance(1s);
    EXPECT_EQ(opened.size(), 1); // the hover timer went with the click
}

TEST_F(FloatingIconControllerTest, HideOnAHiddenIconDoesNothing)
{
    controller.hide();
    EXPECT_TRUE(fake->calls.isEmpty());

    controller.show(kFrame);
    controller.hide();
    fake->calls.clear();
    controller.hide();
    EXPECT_TRUE(fake->calls.isEmpty());
}

// The watcher moves the icon while the pointer rests where the icon was: the hover on the old
// place must not open the panel by itself.
TEST_F(FloatingIconControllerTest, MovingTheIconEndsTheHover)
{
    controller.show(kFrame);
    enterAt(kInside);
    scheduler.advance(300ms);

    controller.show(kOtherFrame);
    EXPECT_FALSE(controller.state().isHovering());
    EXPECT_FALSE(controller.hasHoverTimer());
    scheduler.advance(1s);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(fake->shown);
    EXPECT_EQ(fake->currentFrame, kOtherFrame);
}

// Shown again in the same place, the icon keeps a hover in progress.
TEST_F(FloatingIconControllerTest, ShowingInPlaceKeepsTheHover)
{
    controller.show(kFrame);
    enterAt(kInside);
    scheduler.advance(300ms);
    controller.show(kFrame);
    EXPECT_TRUE(controller.state().isHovering());
    scheduler.advance(200ms);
    EXPECT_EQ(opened.size(), 1);
}

TEST(FloatingIconControllerLifetimeTest, ARunningHoverTimerDiesWithTheController)
{
    ManualScheduler scheduler;
    FakeIconWindow *fake = nullptr;
    {
        FloatingIconController controller(
            scheduler, [] { return kInside; },
            [&fake](FloatingIconState &) {
                auto window = std::make_unique<FakeIconWindow>();
                fake = window.get();
                return window;
            });
        controller.show(kFrame);
        fake->hover(false);
        fake->hover(true);
        ASSERT_TRUE(controller.hasHoverTimer());
    }
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}
