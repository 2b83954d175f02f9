/*
 * Holds the shared cancellation state. One mutex guards both the flag and the callback map, and
 * cancel() takes the callbacks out of the map before running them.
 */
#include "base/CancellationToken.h"

#include <QMutex>
#include <QMutexLocker>
#include <map>

namespace brevilox {

struct CancellationToken::State {
    QMutex mutex;
    bool cancelled = false;
    // Ids start at 1 because onCancel answers 0 for a callback it already ran.
    CallbackId nextId = 1;
    std::map<CallbackId, std::function<void()>> callbacks;
};

CancellationToken::CancellationToken() : m_state(std::make_shared<State>()) {}

void CancellationToken::cancel()
{
    std::map<CallbackId, std::function<void()>> callbacks;
    {
        QMutexLocker lock(&m_state->mutex);
        // A second cancel() returns here, so each callback runs at most once.
        if (m_state->cancelled) {
            return;
        }
        m_state->cancelled = true;
        callbacks.swap(m_state->callbacks);
    }
    // Outside the lock: a callback may resume a coroutine that touches this token again.
    for (auto &[id, callback] : callbacks) {
        callback();
    }
}

bool CancellationToken::isCancelled() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->cancelled;
}

CancellationToken::CallbackId CancellationToken::onCancel(std::function<void()> callback)
{
    {
        QMutexLocker lock(&m_state->mutex);
        if (!m_state->cancelled) {
            const CallbackId id = m_state->nextId++;
            m_state->callbacks.emplace(id, std::move(callback));
            return id;
        }
    }
    // The token is already cancelled, so the callback runs at once, outside the lock, and 0 is
    // returned.
    callback();
    return 0;
}

void CancellationToken::removeCallback(CallbackId id)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->callbacks.erase(id);
}

} // namespace brevilox
