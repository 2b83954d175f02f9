#include "capture/WindowMasking.h"

#include <QWidget>

namespace brevilox {

WindowMasking::WindowMasking(QWidget &window, CompositorWatch &watch, std::function<QRegion()> shape)
    : m_window(window), m_watch(watch), m_shape(std::move(shape)),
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
