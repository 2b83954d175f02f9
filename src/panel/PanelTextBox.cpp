/*
 * A widget that paints a rounded, outlined box and stacks its layers in a single grid cell on top
 * of it. It listens to application-wide focus changes so the focus ring appears and disappears as
 * focus enters or leaves its layers.
 */
#include "panel/PanelTextBox.h"

#include "panel/PanelStyle.h"
#include "design/BXKeyboardFocus.h"

#include <QApplication>
#include <QGridLayout>
#include <QPainter>

namespace brevilox {

PanelTextBox::PanelTextBox(QWidget *parent) : QWidget(parent), m_layout(new QGridLayout(this))
{
    // The layers stay inside the hairline.
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A caret alone is easy to miss: the box draws the focus ring while a layer holds the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *before, QWidget *now) {
        // Repaints only when the focus change touches one of its descendants; either widget may be
        // null.
        if ((before && isAncestorOf(before)) || (now && isAncestorOf(now))) {
            update();
        }
    });
}

bool PanelTextBox::holdsFocus() const
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && isAncestorOf(focus) && focus->hasFocus();
}

void PanelTextBox::addLayer(QWidget *layer, Qt::Alignment alignment)
{
    m_layout->addWidget(layer, 0, 0, alignment);
    // All layers share cell 0,0, so raise() puts each new layer above the earlier ones.
    layer->raise();
}

void PanelTextBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1px hairline on pixels, keeping it sharp and inside the
    // widget.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(panelColor(BXColor::fillTertiary()), 1.0));
    painter.setBrush(panelColor(BXColor::fillOnAccent()));
    painter.drawRoundedRect(shape, kCornerRadius, kCornerRadius);
    if (holdsFocus()) {
        QPainterPath outline;
        // The ring follows the full, uninset rect.
        outline.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        BXKeyboardFocus::drawRing(painter, outline);
    }
}

} // namespace brevilox
