#include "capture/IconWindow.h"

#include "capture/FloatingIconView.h"
#include "capture/IconHostView.h"
#include "capture/WindowMasking.h"

#include <QPainter>

#include <cmath>

namespace brevilox {

IconWindow::IconWindow(FloatingIconState &state)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    // Kept for the whole run: hiding only orders the window out.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kSide, kSide);

    m_host = new IconHostView(QRect(0, 0, kSide, kSide), this);
    m_icon = new FloatingIconView(state, m_host);
    m_icon->move(0, 0);
}

IconWindow::~IconWindow() = default;

void IconWindow::setCompositorWatch(CompositorWatch &watch)
{
    m_masking.reset();
    m_masking = std::make_unique<WindowMasking>(*this, watch, [this] {
        // The disc and its ring line at the scale drawn now, centred.
        const int side = std::min(kSide, int(std::ceil(FloatingIconView::kDiscDiameter * m_icon->currentScale())) + 1);
        const int offset = (kSide - side) / 2;
        return QRegion(QRect(offset, offset, side, side), QRegion::Ellipse);
    }, Qt::white); // the disc's own white: the ring's outer edge blends into it

    disconnect(m_scaleConnection);
    m_scaleConnection = connect(m_icon, &FloatingIconView::scaleChanged, this, [this] { m_masking->update(); });
}

bool IconWindow::isMasked() const
{
    return m_masking && m_masking->isMasked();
}

void IconWindow::paintEvent(QPaintEvent *)
{
    if (m_masking) {
        QPainter painter(this);
        m_masking->paintBackdrop(painter);
    }
}

void IconWindow::setFrame(const QRectF &frame)
{
    m_frame = frame;
    move(qRound(frame.left()), qRound(frame.top()));
    update();
}

void IconWindow::showOnTop()
{
    if (!isVisible()) {
        show();
    }
    raise();
}

void IconWindow::hideWindow()
{
    hide();
}

void IconWindow::setHelpText(const QString &text)
{
    m_host->setToolTip(text);
    m_host->setAccessibleName(text);
}

void IconWindow::setHandlers(std::function<void(bool entered)> onHover, std::function<void()> onClick,
                             std::function<void()> onMove)
{
    // The new handlers replace the old ones.
    for (const QMetaObject::Connection &connection : std::as_const(m_handlerConnections)) {
        disconnect(connection);
    }
    m_handlerConnections.clear();
    if (onMove) {
        m_handlerConnections << connect(m_host, &IconHostView::pointerMoved, this, std::move(onMove));
    }
    if (onHover) {
        m_handlerConnections << connect(m_host, &IconHostView::hoverChanged, this, std::move(onHover));
    }
    if (onClick) {
        m_handlerConnections << connect(m_host, &IconHostView::clicked, this, std::move(onClick));
    }
}

} // namespace brevilox
