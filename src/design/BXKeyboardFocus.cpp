/*
 * Supplies the design's focus ring colour and painting, and sorts key events into an activation
 * key (Return or Enter) or a step direction (arrows). Both key tests ignore the keypad modifier,
 * so the numeric keypad's Enter and arrows count the same as the main keys.
 */
#include "design/BXKeyboardFocus.h"

#include "design/BXColor.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPathStroker>

namespace brevilox {

QColor BXKeyboardFocus::ringColor()
{
    return BXColor::linkBlue().light();
}

void BXKeyboardFocus::drawRing(QPainter &painter, const QPainterPath &shape)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The inner half of a stroke twice as wide: the ring follows the outline and stays inside it.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the outline and is twice kRingWidth wide. The clip keeps only its
    // inner half, a 2 px band just inside the shape.
    painter.setPen(QPen(ringColor(), 2 * kRingWidth));
    painter.drawPath(shape);
    painter.restore();
}

bool BXKeyboardFocus::isActivation(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

std::optional<bool> BXKeyboardFocus::direction(const QKeyEvent *event)
{
    // Any real modifier, such as Shift+Right or Ctrl+Up, gives nullopt, so the key is left to
    // other handlers.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        return std::nullopt;
    }
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
        return false;
    default:
        return std::nullopt;
    }
}

} // namespace brevilox
