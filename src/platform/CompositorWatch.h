#pragma once

#include <QtGlobal>

#include <functional>

namespace brevilox {

// Whether a compositing manager runs on the desktop, and when that changes. Without one, a window's
// transparent pixels show black (nothing blends them with what lies behind), so our round and rounded
// windows shape themselves with a mask instead. Observers run on the UI thread.
class CompositorWatch {
public:
    using Token = quint64;

    virtual ~CompositorWatch() = default;

    virtual bool isCompositing() const = 0;
    // `observer` is told the new state each time a compositor starts or stops.
    virtual Token addObserver(std::function<void(bool compositing)> observer) = 0;
    virtual void removeObserver(Token token) = 0;
};

} // namespace brevilox
