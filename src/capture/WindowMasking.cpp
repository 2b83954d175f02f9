#include "capture/WindowMasking.h"

#include <QPainter>
#include <QWidget>

namespace brevilox {

WindowMasking::WindowMasking(QWidget &window, CompositorWatch &watch, std::function<QRegion()> shape,
                             QColor backdrop)
    : m_window(window), m_watch(watch), m_shape(std::move(shape)), m_backdrop(backdrop),
      m_connection(QObject::connect(&watch, &CompositorWatch::compositingChanged, &window,
                                    [this](bool compositing) { apply(compositing); }))
{
    apply(watch.isCompositing());
}

WindowMasking::~WindowMasking()
{
    QObject::disconnect(m_connection);
}

void WindowMasking::update()
{
    if (m_masked) {
        m_window.setMask(m_shape());
    }
}

void WindowMasking::paintBackdrop(QPainter &painter) const
{
    if (m_masked) {
        // The whole window, not just the shape: the mask's edge falls on whole device pixels,
        // and every pixel inside it must be opaque.
        painter.fillRect(m_window.rect(), m_backdrop);
    }
}

void WindowMasking::apply(bool compositing)
{
    m_masked = !compositing;
    if (m_masked) {
        m_window.setMask(m_shape());
    } else {
        m_window.clearMask();
    }
    m_window.update();
}

} // namespace brevilox
