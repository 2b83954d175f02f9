/*
 * Paints a tinted template icon, optionally followed by a text label, centred inside padding and
 * optionally on a filled rounded rectangle. Its size is the fixed size when one is set, otherwise
 * the padding plus the label's size. minimumSizeHint returns the same value, so layouts never
 * shrink it. Setters that change the size call updateGeometry before update, while setters that
 * only change the look just repaint.
 */
#include "panel/PanelIconButton.h"

#include "design/BXKeyboardFocus.h"

#include "panel/PanelStyle.h"
#include "design/BXImageLibrary.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace brevilox {

PanelIconButton::PanelIconButton(QString imageName, QSizeF iconSize, QWidget *parent)
    : BXKeyboardButton(parent), m_imageName(std::move(imageName)), m_iconSize(iconSize)
{
    setFocusPolicy(Qt::TabFocus); // by Tab, never by a click (BXKeyboardFocus)
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
}

void PanelIconButton::setTint(const QColor &tint)
{
    // An unchanged tint skips the repaint.
    if (m_tint == tint) {
        return;
    }
    m_tint = tint;
    update();
}

void PanelIconButton::setPadding(const QMarginsF &padding)
{
    m_padding = padding;
    updateGeometry();
    update();
}

void PanelIconButton::setLabel(const QString &text, const QFont &font, qreal spacing)
{
    m_text = text;
    m_font = font;
    m_spacing = spacing;
    // The label's text also becomes the accessible name, so an icon with text is announced by that
    // text.
    setAccessibleName(text);
    updateGeometry();
    update();
}

void PanelIconButton::setBackground(const QColor &fill, std::array<qreal, 4> radii)
{
    m_fill = fill;
    m_radii = radii;
    update();
}

void PanelIconButton::setFixedButtonSize(const QSizeF &size)
{
    m_fixedSize = size;
    updateGeometry();
}

// With a 14×14 icon, a spacing of 6, a text advance of 40 and a font height of 17, this gives
// 60×17.
QSizeF PanelIconButton::labelSize() const
{
    QSizeF size = m_iconSize;
    if (!m_text.isEmpty()) {
        const QFontMetricsF metrics(m_font);
        size.rwidth() += m_spacing + metrics.horizontalAdvance(m_text);
        size.setHeight(std::max(size.height(), metrics.height()));
    }
    return size;
}

QSize PanelIconButton::sizeHint() const
{
    // A fixed size overrides the padding and the label, and its fractions are rounded by toSize.
    if (m_fixedSize) {
        return m_fixedSize->toSize();
    }
    const QSizeF label = labelSize();
    // For example, a 4-pixel padding on each side around a 14×14 icon gives a 22×22 button; ceil
    // keeps fractional text widths from being clipped.
    return QSize(int(std::ceil(m_padding.left() + label.width() + m_padding.right())),
                 int(std::ceil(m_padding.top() + label.height() + m_padding.bottom())));
}

QSize PanelIconButton::minimumSizeHint() const
{
    return sizeHint();
}

QRectF PanelIconButton::contentRect() const
{
    // The label is centred in the area inside the padding. If the label is larger than that area,
    // the offsets go negative and it overflows evenly on both sides.
    const QRectF inner = QRectF(rect()).marginsRemoved(m_padding);
    const QSizeF label = labelSize();
    return QRectF(QPointF(inner.left() + (inner.width() - label.width()) / 2,
                          inner.top() + (inner.height() - label.height()) / 2),
                  label);
}

void PanelIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // Without a fill, a shape with a radius of 6 is still built, so that the focus ring has a
    // rounded outline.
    const QPainterPath shape = m_fill ? roundedRectPath(bounds, m_radii[0], m_radii[1], m_radii[2], m_radii[3])
                                      : roundedRectPath(bounds, 6, 6, 6, 6);
    if (m_fill) {
        painter.fillPath(shape, *m_fill);
    }
    if (hasFocus()) {
        BXKeyboardFocus::drawRing(painter, shape);
    }
    // Pressing dims only the icon and the text: the fill and the ring are already painted at full
    // opacity.
    if (isDown()) {
        painter.setOpacity(0.7);
    }
    const QRectF content = contentRect();
    const QSizeF label = content.size();
    const QPointF origin = content.topLeft();
    // When the text is taller than the icon, the icon is centred vertically on the label's height.
    const QRectF iconRect(QPointF(origin.x(), origin.y() + (label.height() - m_iconSize.height()) / 2), m_iconSize);
    const qreal dpr = devicePixelRatioF();
    // The icon is rendered at the device pixel ratio so it stays sharp. If no image is found, the
    // text is still drawn.
    const QImage icon = BXImageLibrary::renderTemplate(m_imageName, m_iconSize, m_tint, dpr);
    if (!icon.isNull()) {
        painter.drawImage(iconRect, icon);
    }
    if (!m_text.isEmpty()) {
        painter.setFont(m_font);
        painter.setPen(m_tint);
        // The text's width is whatever remains of the label after the icon and the spacing, which
        // is exactly the text's advance.
        const QRectF textRect(iconRect.right() + m_spacing, origin.y(),
                              label.width() - m_iconSize.width() - m_spacing, label.height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }
}

} // namespace brevilox
