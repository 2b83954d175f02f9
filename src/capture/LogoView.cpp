#include "capture/LogoView.h"

#include "design/BXImageLibrary.h"

#include <QPainter>

#include <cmath>

namespace brevilox {

namespace {
const QString kImageName = QStringLiteral("app-icon");
}

LogoView::LogoView(qreal size, QWidget *parent) : QWidget(parent), m_size(size)
{
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

QSize LogoView::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(m_size));
    return {side, side};
}

QPainterPath LogoView::clipPath(const QPointF &topLeft, qreal size)
{
    QPainterPath path;
    const qreal radius = cornerRadius(size);
    path.addRoundedRect(QRectF(topLeft, QSizeF(size, size)), radius, radius);
    return path;
}

void LogoView::draw(QPainter &painter, const QPointF &topLeft, qreal size)
{
    if (size <= 0) {
        return;
    }
    // Render at the device's full resolution, including any scale the painter applies.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal scale = std::max<qreal>(1.0, std::abs(painter.worldTransform().m11()));
    const QImage image = BXImageLibrary::render(kImageName, QSizeF(size, size), dpr * scale);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(clipPath(topLeft, size), Qt::IntersectClip);
    painter.drawImage(QRectF(topLeft, QSizeF(size, size)), image);
    painter.restore();
}

void LogoView::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    draw(painter, QPointF(0, 0), m_size);
}

} // namespace brevilox
