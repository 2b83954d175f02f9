#pragma once

#include "platform/CompositorWatch.h"

#include <QColor>
#include <QMetaObject>
#include <QRegion>

#include <functional>

class QPainter;
class QWidget;

namespace brevilox {

// Keeps a translucent window looking right with or without a compositing manager. With one, the
// window's transparent pixels blend with what lies behind, and nothing is done. Without one they
// show black, so the window is cut to its shape with a mask (setMask); a compositor that starts or
// stops later is followed. A mask has no soft edge: the anti-aliased rim inside it would still be
// blended against black, so while masked the window paints its own colour (`backdrop`) under its
// content first (paintBackdrop) and the rim blends into that.
class WindowMasking final {
public:
    // `window` and `watch` must outlive this; `shape` gives the window's visible region and
    // `backdrop` the colour its shape is filled with, which the rim's edge pixels blend into.
    WindowMasking(QWidget &window, CompositorWatch &watch, std::function<QRegion()> shape, QColor backdrop);
    ~WindowMasking();
    WindowMasking(const WindowMasking &) = delete;
    WindowMasking &operator=(const WindowMasking &) = delete;

    // The shape changed (while masked, the mask follows).
    void update();
    bool isMasked() const { return m_masked; }
    // While masked, fills the whole window with the backdrop colour; the window calls it first in
    // its paintEvent. Does nothing otherwise (the compositor blends the clear pixels).
    void paintBackdrop(QPainter &painter) const;

private:
    void apply(bool compositing);

    QWidget &m_window;
    CompositorWatch &m_watch;
    std::function<QRegion()> m_shape;
    QColor m_backdrop;
    QMetaObject::Connection m_connection;
    bool m_masked = false;
};

} // namespace brevilox
