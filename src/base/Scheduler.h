#pragma once

#include "base/CancellationToken.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <functional>

namespace brevilox {

// Every timer, delay and time-out of the app goes through this interface, so that logic can be
// driven by a manual clock in tests. Callbacks run on the thread that owns the scheduler (the UI
// thread in the app).
class Scheduler {
public:
    using Duration = std::chrono::milliseconds;
    using TimerId = quint64; // 0 is never a live timer

    virtual ~Scheduler() = default;

    // Monotonic time since an arbitrary origin.
    virtual Duration now() const = 0;

    virtual TimerId singleShot(Duration delay, std::function<void()> callback) = 0;
    virtual TimerId repeating(Duration interval, std::function<void()> callback) = 0;
    // Cancelling an unknown, fired or already cancelled timer does nothing.
    virtual void cancel(TimerId id) = 0;

    class SleepAwaiter;
    // co_await scheduler.sleep(d, token): true when the full delay passed, false when the token
    // was (or becomes) cancelled first — then it resumes at once, inside cancel().
    SleepAwaiter sleep(Duration delay, CancellationToken token = {});
};

class Scheduler::SleepAwaiter {
public:
    SleepAwaiter(Scheduler &scheduler, Duration delay, CancellationToken token)
        : m_scheduler(scheduler), m_delay(delay), m_token(std::move(token)) {}

    bool await_ready() const noexcept { return m_token.isCancelled(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        // Whichever of the timer and the cancel comes first wins and disarms the other.
        m_timer = m_scheduler.singleShot(m_delay, [this, handle] {
            m_timer = 0;
            m_token.removeCallback(m_callback);
            m_completed = true;
            handle.resume();
        });
        m_callback = m_token.onCancel([this, handle] {
            if (m_timer == 0) {
                return;
            }
            m_scheduler.cancel(m_timer);
            m_timer = 0;
            handle.resume();
        });
    }

    bool await_resume() const noexcept { return m_completed; }

private:
    Scheduler &m_scheduler;
    Duration m_delay;
    CancellationToken m_token;
    TimerId m_timer = 0;
    CancellationToken::CallbackId m_callback = 0;
    bool m_completed = false;
};

inline Scheduler::SleepAwaiter Scheduler::sleep(Duration delay, CancellationToken token)
{
    return SleepAwaiter(*this, delay, std::move(token));
}

} // namespace brevilox
