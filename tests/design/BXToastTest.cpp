/*
 * Drives the toast with a ManualScheduler, so its hide timer runs only when the test advances
 * virtual time, inside a shown 400x300 host widget. make starts from the standard configuration
 * with the Identity transition, so visibility changes at once. Tests cover the 2 s default
 * duration, hiding by click, a stale timer from an earlier showing, layout and placement, a toast
 * without a timer that lets clicks pass through, and destruction while a timer is pending.
 */
#include "design/BXToast.h"

#include "ManualScheduler.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace brevilox {
namespace {

using namespace std::chrono_literals;

class BXToastTest : public testing::Test {
protected:
    BXToastTest()
    {
        // The host is shown so that the toast's geometry and childAt reflect a real layout.
        host.resize(400, 300);
        host.show();
    }

    std::unique_ptr<BXToast> make(QString icon = {})
    {
        BXToast::Config config = BXToast::standardConfig();
        config.leadingIcon = std::move(icon);
        config.transition = BXToast::Transition::Identity; // no real-time fade in these tests
        return std::make_unique<BXToast>(&host, scheduler, config, QStringLiteral("Saved"));
    }

    test::ManualScheduler scheduler;
    QWidget host;
};

TEST_F(BXToastTest, HidesItselfAfterItsDuration)
{
    auto toast = make();
    QSignalSpy changes(toast.get(), &BXToast::isShowingChanged);
    toast->setShowing(true);
    EXPECT_TRUE(toast->isVisible());
    // 1999 ms keeps it showing; one more millisecond reaches the 2000 ms duration.
    scheduler.advance(1999ms);
    EXPECT_TRUE(toast->isShowing());
    scheduler.advance(1ms);
    EXPECT_FALSE(toast->isShowing());
    EXPECT_FALSE(toast->isVisible());
    // The spy sees the show and then the hide: two changes, the second carrying false.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.at(1).at(0).toBool(), false);
}

TEST_F(BXToastTest, AClickHidesAtOnceAndTheLateTimerChangesNothing)
{
    auto toast = make();
    toast->setShowing(true);
    // The spy starts after showing, so it counts only the hide; the timer due at 2 s must not emit
    // a second change.
    QSignalSpy changes(toast.get(), &BXToast::isShowingChanged);
    QTest::mouseClick(toast.get(), Qt::LeftButton, {}, toast->rect().center());
    EXPECT_FALSE(toast->isShowing());
    scheduler.advance(2s);
    EXPECT_FALSE(toast->isShowing());
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(BXToastTest, AnEarlierTimerHidesALaterShowing)
{
    auto toast = make();
    toast->setShowing(true);
    scheduler.advance(500ms);
    toast->setShowing(false);
    scheduler.advance(500ms);
    toast->setShowing(true); // at 1 s
    scheduler.advance(1s);   // the first showing's timer runs at 2 s
    // The timer set at 0 s survived the hide at 500 ms, so it ends the showing begun at 1 s after
    // only 1 s.
    EXPECT_FALSE(toast->isShowing());
}

TEST_F(BXToastTest, LayoutKeepsTheGapAndSitsCentredAboveItsMargin)
{
    auto plain = make();
    plain->setShowing(true);
    // The 16 px inset plus the 4 px gap: 20, even when no icon fills the space.
    EXPECT_NEAR(plain->textRect().left(), 16 + 4, 0.01); // the gap stays without an icon
    EXPECT_NEAR(plain->textRect().top(), 16, 0.01);
    const QRect frame = plain->geometry();
    EXPECT_NEAR(frame.center().x(), 200, 1);
    // The toast plus an 18 px margin below it is centred vertically: for a height of 56, top =
    // (300 - 74) / 2 = 113.
    EXPECT_NEAR(frame.top(), (300 - (frame.height() + 18)) / 2.0, 1);

    auto withIcon = make(QStringLiteral("ic_checkmark"));
    withIcon->setShowing(true);
    EXPECT_EQ(withIcon->iconRect().size(), QSizeF(24, 24));
    EXPECT_NEAR(withIcon->textRect().left(), 16 + 24 + 4, 0.01);
    EXPECT_GE(withIcon->height(), 16 + 24 + 16);

    // A long message wraps within the host's width less 16 on each side, and follows a resize.
    plain->setMessage(QString(60, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("word ")));
    EXPECT_LE(plain->width(), 400 - 32);
    EXPECT_GT(plain->height(), frame.height());
    host.resize(300, 300);
    EXPECT_LE(plain->width(), 300 - 32);
}

// A toast without a duration that takes no clicks (the panel's) stays until told and never stands
// between the pointer and the controls beneath it.
TEST_F(BXToastTest, WithoutDurationAndClicksItStaysUntilToldAndLetsClicksThrough)
{
    BXToast::Config config = BXToast::standardConfig();
    config.transition = BXToast::Transition::Identity;
    config.duration = std::nullopt;
    config.dismissOnClick = false;
    config.placement = BXToast::Placement::Bottom;
    BXToast toast(&host, scheduler, config, QStringLiteral("Copied"));
    toast.setShowing(true);
    // With no duration nothing is scheduled at all.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // Bottom placement leaves the 18 px margin below it: the bottom edge sits at 282.
    EXPECT_EQ(toast.geometry().bottom() + 1, 300 - 18);
    // childAt passes over the toast at its own centre, so the pointer reaches what lies beneath.
    EXPECT_NE(host.childAt(toast.geometry().center()), &toast);

    QTest::mouseClick(&toast, Qt::LeftButton, {}, toast.rect().center());
    scheduler.advance(10s);
    EXPECT_TRUE(toast.isShowing());
    toast.setShowing(false);
    EXPECT_FALSE(toast.isVisible());
}

TEST_F(BXToastTest, DestroyedWithAPendingTimer)
{
    auto toast = make();
    toast->setShowing(true);
    toast.reset();
    // Destroying the toast withdraws its timer; advancing afterwards checks that nothing runs on
    // the freed toast.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(5s);
}

} // namespace
} // namespace brevilox
