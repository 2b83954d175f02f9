#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

namespace brevilox::test {

// An outcome a fake's task waits for until the test settles it (a value or an error). The first
// settlement wins; the waiting coroutine resumes inside it.
template<typename T>
class PendingOutcome {
public:
    bool isSettled() const { return m_value.has_value() || m_error; }
    void succeed(T value)
    {
        if (!isSettled()) {
            m_value = std::move(value);
            resume();
        }
    }
    void fail(std::exception_ptr error)
    {
        if (!isSettled()) {
            m_error = std::move(error);
            resume();
        }
    }

    auto operator co_await()
    {
        struct Awaiter {
            PendingOutcome &outcome;
            bool await_ready() const noexcept { return outcome.isSettled(); }
            void await_suspend(std::coroutine_handle<> handle) noexcept { outcome.m_waiter = handle; }
            T await_resume()
            {
                if (outcome.m_error) {
                    std::rethrow_exception(outcome.m_error);
                }
                return *outcome.m_value;
            }
        };
        return Awaiter{*this};
    }

private:
    void resume()
    {
        if (auto waiter = std::exchange(m_waiter, {})) {
            waiter.resume();
        }
    }

    std::optional<T> m_value;
    std::exception_ptr m_error;
    std::coroutine_handle<> m_waiter;
};

} // namespace brevilox::test
