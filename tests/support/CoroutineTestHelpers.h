#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace brevilox::test {

// Starts `task` and keeps its outcome for a test to inspect after driving the clock or the event
// loop: the task runs to its first suspension at once (QCoro starts coroutines eagerly).
template<typename T>
class TaskProbe {
public:
    explicit TaskProbe(QCoro::Task<T> task) : m_state(std::make_shared<State>())
    {
        m_runner = run(std::move(task), m_state);
    }

    bool done() const { return m_state->done; }
    bool threw() const { return static_cast<bool>(m_state->error); }
    const T &value() const { return *m_state->value; }
    std::exception_ptr error() const { return m_state->error; }

    template<typename E>
    E errorAs() const
    {
        try {
            std::rethrow_exception(m_state->error);
        } catch (const E &e) {
            return e;
        }
        throw std::logic_error("the task did not throw the expected type");
    }

private:
    struct State {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
    };

    static QCoro::Task<> run(QCoro::Task<T> task, std::shared_ptr<State> state)
    {
        try {
            state->value = co_await std::move(task);
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
    }

    std::shared_ptr<State> m_state;
    QCoro::Task<> m_runner;
};

// TaskProbe needs a value: a task without one reports true when it completes.
inline QCoro::Task<bool> completion(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// An exception as the pointer a scripted failure carries.
template<typename E>
std::exception_ptr error(E e)
{
    return std::make_exception_ptr(std::move(e));
}

} // namespace brevilox::test
