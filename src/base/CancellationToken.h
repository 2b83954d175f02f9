#pragma once

#include <functional>
#include <memory>

#include <QtGlobal>

namespace brevilox {

// A shared flag that a caller flips to stop work it started. Copies share one state, so the token
// handed to a task and the one kept by its owner are the same. Callbacks registered with
// onCancel() run synchronously, once, in the thread that calls cancel().
class CancellationToken {
public:
    using CallbackId = quint64;

    CancellationToken();

    void cancel();
    bool isCancelled() const;

    // Runs `callback` when the token is cancelled; at once when it already is (and then returns 0).
    CallbackId onCancel(std::function<void()> callback);
    void removeCallback(CallbackId id);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace brevilox
