#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace brevilox {

// A one-shot result that callback-style code fills in and a coroutine awaits. The first
// complete() wins; later ones are ignored (e.g. a job that answers after its time-out fired).
// Copies share one state. complete() resumes the waiting coroutine synchronously, so it must be
// called on the thread the coroutine runs on.
template<typename T>
class Completion {
public:
    Completion() : m_state(std::make_shared<State>()) {}

    bool complete(T value) const
    {
        if (m_state->value) {
            return false;
        }
        m_state->value = std::move(value);
        if (auto waiter = std::exchange(m_state->waiter, nullptr)) {
            waiter.resume();
        }
        return true;
    }

    bool isComplete() const { return m_state->value.has_value(); }

    auto operator co_await() const
    {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->value.has_value(); }
            void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
            T await_resume() { return std::move(*state->value); }
        };
        return Awaiter{m_state};
    }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state;
};

} // namespace brevilox
