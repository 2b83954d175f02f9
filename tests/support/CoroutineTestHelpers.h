#pragma once

#include <QCoro/QCoroTask>

#include <QString>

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
    // The task's value. Asked of a task that threw or has not finished, it throws a logic_error that
    // says so: the test fails with that message instead of reading an empty value.
    const T &value() const
    {
        if (!m_state->value) {
            throw std::logic_error(m_state->error ? "value(): the task threw instead of returning a value"
                                                  : "value(): the task has not finished");
        }
        return *m_state->value;
    }
    std::exception_ptr error() const { return m_state->error; }

    // What the task threw, as `E`. When it threw nothing (it returned, or has not finished) or
    // something else, this throws a logic_error that says which: the test fails with that message.
    template<typename E>
    E errorAs() const
    {
        if (!m_state->error) {
            throw std::logic_error(m_state->done ? "errorAs(): the task returned without throwing"
                                                 : "errorAs(): the task has not finished");
        }
        try {
            std::rethrow_exception(m_state->error);
        } catch (const E &e) {
            return e;
        } catch (...) {
        }
        throw std::logic_error("errorAs(): the task threw an exception of another type");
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

// Runs `task` to its end in a nested event loop and returns its value, for a task that does not
// throw (see waitForSettled for one that may).
template<typename T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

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

// A task run to its end: its value, or what it threw.
template<typename T>
struct Settled {
    std::optional<T> value;
    std::exception_ptr error;

    bool ok() const { return value.has_value(); }
    // What was thrown, for a report (never the captured text: errors carry none).
    QString failure() const
    {
        if (!error) {
            return {};
        }
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("an exception of an unknown type");
        }
    }
};

namespace detail {
template<typename T>
QCoro::Task<Settled<T>> settle(QCoro::Task<T> task)
{
    Settled<T> outcome;
    try {
        outcome.value.emplace(co_await std::move(task));
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}
} // namespace detail

// Runs `task` to its end in a nested event loop and returns its outcome. Use it instead of
// QCoro::waitFor for any task that may throw: QCoro 0.8's waitFor quits its loop only when the task
// returns, so a throwing task keeps it waiting for ever. Here the throw is caught inside the awaited
// coroutine, which then returns normally.
template<typename T>
Settled<T> waitForSettled(QCoro::Task<T> task)
{
    return QCoro::waitFor(detail::settle(std::move(task)));
}

} // namespace brevilox::test
