/*
 * Keeps timers in a map by rising id, each with an absolute due time on the virtual clock. advance
 * repeatedly takes the earliest timer due by the target and sets the clock to its due time. It
 * then reschedules or removes the timer before running its callback, so a callback sees its own
 * due time and may start or cancel timers safely.
 */
#include "ManualScheduler.h"

namespace brevilox::test {

Scheduler::TimerId ManualScheduler::singleShot(Duration delay, std::function<void()> callback)
{
    const TimerId id = m_nextId++;
    // A negative delay is treated as zero: the timer is due now and runDue fires it.
    m_timers.emplace(id, Timer{m_now + std::max(delay, Duration(0)), Duration(0), std::move(callback)});
    return id;
}

Scheduler::TimerId ManualScheduler::repeating(Duration interval, std::function<void()> callback)
{
    const TimerId id = m_nextId++;
    // An interval of at least 1 keeps a repeating timer from firing without end at one instant
    // during advance.
    const Duration step = std::max(interval, Duration(1));
    m_timers.emplace(id, Timer{m_now + step, step, std::move(callback)});
    return id;
}

void ManualScheduler::cancel(TimerId id) { m_timers.erase(id); }

std::optional<Scheduler::Duration> ManualScheduler::nextDelay() const
{
    std::optional<Duration> next;
    for (const auto &[id, timer] : m_timers) {
        if (!next || timer.due - m_now < *next) {
            next = timer.due - m_now;
        }
    }
    return next;
}

void ManualScheduler::advance(Duration by)
{
    const Duration target = m_now + by;
    for (;;) {
        // The earliest due timer; among equals the one started first (lowest id).
        auto earliest = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.due <= target && (earliest == m_timers.end() || it->second.due < earliest->second.due)) {
                earliest = it;
            }
        }
        if (earliest == m_timers.end()) {
            break;
        }
        m_now = earliest->second.due;
        // The callback is copied out first because erasing the timer destroys it, and the callback
        // may cancel its own id.
        std::function<void()> callback = earliest->second.callback;
        if (earliest->second.interval.count() > 0) {
            earliest->second.due += earliest->second.interval;
        } else {
            m_timers.erase(earliest);
        }
        callback();
    }
    // The clock ends at the target even when no timer fell due.
    m_now = target;
}

} // namespace brevilox::test
