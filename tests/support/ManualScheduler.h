#pragma once

#include "base/Scheduler.h"

#include <map>
#include <utility>

namespace brevilox::test {

// A scheduler on a virtual clock: nothing fires until the test advances time. Timers due at the
// same moment fire in the order they were started.
class ManualScheduler final : public Scheduler {
public:
    Duration now() const override { return m_now; }
    TimerId singleShot(Duration delay, std::function<void()> callback) override;
    TimerId repeating(Duration interval, std::function<void()> callback) override;
    void cancel(TimerId id) override;

    // Moves the clock forward by `by`, firing every timer that falls due on the way, in order
    // (timers started by callbacks included).
    void advance(Duration by);
    // Fires what is due now without moving the clock (e.g. zero-delay timers).
    void runDue() { advance(Duration(0)); }

    std::size_t pendingCount() const { return m_timers.size(); }
    // The time until the next timer, if any.
    std::optional<Duration> nextDelay() const;

private:
    struct Timer {
        Duration due;
        Duration interval; // 0 for single-shot
        std::function<void()> callback;
    };

    Duration m_now{0};
    TimerId m_nextId = 1;
    std::map<TimerId, Timer> m_timers;
};

} // namespace brevilox::test
