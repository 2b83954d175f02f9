#pragma once

#include "platform/CompositorWatch.h"

#include <QMetaObject>
#include <QRegion>

#include <functional>

class QWidget;

namespace brevilox {

// Keeps a translucent window looking right with or without a compositing manager. With one, the
// window's transparent pixels blend with what lies behind, and nothing is done. Without one they
// show black, so the window is cut to its shape with a mask (setMask); a compositor that starts or
// stops later is followed.
class WindowMasking final {
public:
    // `window` and `watch` must outlive this; `shape` gives the window's visible region.
    WindowMasking(QWidget &window, CompositorWatch &watch, std::function<QRegion()> shape);
    ~WindowMasking();
    WindowMasking(const WindowMasking &) = delete;
    WindowMasking &operator=(const WindowMasking &) = delete;

    // The shape changed (while masked, the mask follows).
    void update();
    bool isMasked() const { return m_masked; }

private:
    void apply(bool compositing);

    QWidget &m_window;
    CompositorWatch &m_watch;
    std::function<QRegion()> m_shape;
    QMetaObject::Connection m_connection;
    bool m_masked = false;
};

} // namespace brevilox
