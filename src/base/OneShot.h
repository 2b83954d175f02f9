#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace brevilox {

// A value that arrives once, or never (abandoned), awaited by one coroutine. Whichever of
// complete() and abandon() comes first decides; later calls do nothing. The waiting coroutine is
// resumed inside that call. Share it through a shared_ptr, so that a late completion from a
// listener that outlived the waiter finds it still alive.
template<typename T>
class OneShot {
public:
    bool isDone() const { return m_done; }

    void complete(T value)
    {
        if (m_done) {
            return;
        }
        m_done = true;
        m_value = std::move(value);
        resume();
    }

    void abandon()
    {
        if (m_done) {
            return;
        }
        m_done = true;
        resume();
    }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<OneShot> shot) : m_shot(std::move(shot)) {}
        bool await_ready() const noexcept { return m_shot->m_done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { m_shot->m_waiter = handle; }
        // The value, or nothing when abandoned.
        std::optional<T> await_resume() { return std::move(m_shot->m_value); }

    private:
        std::shared_ptr<OneShot> m_shot;
    };

    static Awaiter wait(std::shared_ptr<OneShot> shot) { return Awaiter(std::move(shot)); }

private:
    void resume()
    {
        if (auto waiter = std::exchange(m_waiter, {})) {
            waiter.resume();
        }
    }

    bool m_done = false;
    std::optional<T> m_value;
    std::coroutine_handle<> m_waiter;
};

} // namespace brevilox
