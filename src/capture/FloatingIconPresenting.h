#pragma once

#include <QRectF>

namespace brevilox {

// What the selection watcher needs of the floating icon. Called on the UI thread.
class FloatingIconPresenting {
public:
    virtual ~FloatingIconPresenting() = default;
    // `frame`: global logical coordinates (y down).
    virtual void show(const QRectF &frame) = 0;
    virtual void hide() = 0;
};

} // namespace brevilox
