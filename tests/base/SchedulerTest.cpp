/*
 * Tests the scheduling layer: a ManualScheduler whose time moves only through advance, so timers
 * fire deterministically in time order and, at equal times, in start order; repeating timers; a
 * coroutine sleep that a CancellationToken can end early; and TimerScheduler, which fires from the
 * Qt event loop in real time.
 */
#include "base/TimerScheduler.h"
#include "support/CoroutineTestHelpers.h"
#include "support/ManualScheduler.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevilox;
using namespace std::chrono_literals;
using test::ManualScheduler;
using test::TaskProbe;

// Traced: advance(19ms) fires a@10, and the 5ms callback starts nested at 5+10=15, which fires in
// that same advance; b and c wait for the next 1ms, keeping their start order, and the cancelled
// 15ms timer never fires.
TEST(ManualScheduler, FiresDueTimersInTimeThenStartOrder)
{
    ManualScheduler clock;
    QStringList fired;
    clock.singleShot(20ms, [&] { fired << "b@20"; });
    clock.singleShot(10ms, [&] { fired << "a@10"; });
    clock.singleShot(20ms, [&] { fired << "c@20"; });
    const auto cancelled = clock.singleShot(15ms, [&] { fired << "never"; });
    clock.cancel(cancelled);
    // A timer started by a callback fires in the same advance when it falls due.
    clock.singleShot(5ms, [&] { clock.singleShot(10ms, [&] { fired << "nested@15"; }); });

    clock.advance(19ms);
    EXPECT_EQ(fired, QStringList({"a@10", "nested@15"}));
    clock.advance(1ms);
    EXPECT_EQ(fired, QStringList({"a@10", "nested@15", "b@20", "c@20"}));
    EXPECT_EQ(clock.now(), 20ms);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST(ManualScheduler, RepeatingTimerFiresOncePerIntervalUntilCancelled)
{
    ManualScheduler clock;
    int count = 0;
    const auto id = clock.repeating(2000ms, [&] { ++count; });
    // 6500ms covers the ticks at 2000, 4000 and 6000, so count is 3; the half interval left over
    // fires nothing.
    clock.advance(6500ms);
    EXPECT_EQ(count, 3);
    clock.cancel(id);
    clock.advance(10s);
    EXPECT_EQ(count, 3);
}

namespace {
QCoro::Task<bool> sleepThenReport(Scheduler &scheduler, Scheduler::Duration d, CancellationToken token)
{
    // The sleep yields true once the full delay passes and false when the token cancels it, as the
    // tests below check.
    co_return co_await scheduler.sleep(d, token);
}
} // namespace

TEST(SchedulerSleep, CompletesAfterTheFullDelayOnly)
{
    ManualScheduler clock;
    TaskProbe<bool> probe(sleepThenReport(clock, 1500ms, {}));
    // One millisecond short of the delay leaves the task suspended.
    clock.advance(1499ms);
    EXPECT_FALSE(probe.done());
    clock.advance(1ms);
    ASSERT_TRUE(probe.done());
    EXPECT_TRUE(probe.value());
}

TEST(SchedulerSleep, CancelEndsItEarlyAndDisarmsTheTimer)
{
    ManualScheduler clock;
    CancellationToken token;
    TaskProbe<bool> probe(sleepThenReport(clock, 30s, token));
    clock.advance(1s);
    // Cancelling resumes the task at once, with no advance, and removes its timer, so pendingCount
    // drops to 0.
    token.cancel();
    ASSERT_TRUE(probe.done());
    EXPECT_FALSE(probe.value());
    EXPECT_EQ(clock.pendingCount(), 0u);

    // Already cancelled: does not suspend at all.
    TaskProbe<bool> again(sleepThenReport(clock, 30s, token));
    ASSERT_TRUE(again.done());
    EXPECT_FALSE(again.value());
}

TEST(TimerScheduler, FiresOnTheEventLoopAndHonoursCancel)
{
    TimerScheduler scheduler;
    bool fired = false;
    bool cancelledFired = false;
    QElapsedTimer elapsed;
    elapsed.start();
    scheduler.singleShot(30ms, [&] { fired = true; });
    const auto id = scheduler.singleShot(10ms, [&] { cancelledFired = true; });
    scheduler.cancel(id);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 2000));
    EXPECT_GE(elapsed.elapsed(), 30); // precise timers never fire early
    EXPECT_FALSE(cancelledFired);
}
