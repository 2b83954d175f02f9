/*
 * Draws a toggle button for one style option: a rounded pill that gets a yellow border, a tick and
 * primary-coloured text when enabled, secondary-coloured text when not, and a focus ring when
 * focused. It runs no drag logic itself. Once a left press moves past the platform's drag
 * distance, it emits dragStarted, and it forwards drag-enter, drop and context-menu events as
 * signals for the editor to act on. Every drag move over it is accepted as a move, whatever the
 * drag's source.
 */
#include "shell/style/StyleOptionChip.h"

#include "design/BXColor.h"
#include "design/BXKeyboardFocus.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace brevilox {

StyleOptionChip::StyleOptionChip(QString name, StyleModel::Category category, QString title, QWidget *parent)
    : QAbstractButton(parent), m_name(std::move(name)), m_category(category), m_title(std::move(title))
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::TabFocus); // by Tab, never by a click; Space or Return toggles, Menu edits
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_title);
}

void StyleOptionChip::setOptionEnabled(bool enabled)
{
    if (m_optionEnabled == enabled) {
        return;
    }
    m_optionEnabled = enabled;
    // sizeHint depends on the enabled state, so the layout has to be told to re-query it.
    updateGeometry();
    update();
}

QFont StyleOptionChip::titleFont() const
{
    QFont font = this->font();
    font.setPixelSize(kFontPixelSize);
    font.setWeight(QFont::Medium);
    return font;
}

QSize StyleOptionChip::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    qreal width = metrics.horizontalAdvance(m_title) + 2 * horizontalInset();
    if (m_optionEnabled) {
        // An enabled chip is kCheckPixelSize + kSpacing wider, so toggling it reflows the row.
        width += kCheckPixelSize + kSpacing;
    }
    const qreal height = metrics.height() + 2 * kVerticalInset;
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

void StyleOptionChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the border width so the stroke stays inside the widget's rectangle.
    const QRectF bounds = QRectF(rect()).adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2,
                                                  -kBorderWidth / 2);
    // Clamped to half the height so a short chip still gets fully round ends.
    const qreal radius = std::min(kCornerRadius, bounds.height() / 2);
    painter.setPen(m_optionEnabled ? QPen(BXColor::accentYellow().resolved(this), kBorderWidth) : Qt::NoPen);
    painter.setBrush(BXColor::background().resolved(this));
    painter.drawRoundedRect(bounds, radius, radius);
    if (hasFocus()) {
        QPainterPath outline;
        // The focus ring follows the whole widget rectangle, outside the inset border.
        outline.addRoundedRect(QRectF(rect()), radius, radius);
        BXKeyboardFocus::drawRing(painter, outline);
    }

    const QColor primary = BXColor::textPrimary().resolved(this);
    qreal x = horizontalInset();
    if (m_optionEnabled) {
        // A bold tick, 10 px, vertically centred.
        const qreal top = (height() - kCheckPixelSize) / 2.0;
        QPainterPath tick;
        tick.moveTo(x + 1, top + kCheckPixelSize * 0.55);
        tick.lineTo(x + kCheckPixelSize * 0.4, top + kCheckPixelSize * 0.85);
        tick.lineTo(x + kCheckPixelSize - 1, top + kCheckPixelSize * 0.2);
        painter.setPen(QPen(primary, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
        // The title starts after the tick and its spacing.
        x += kCheckPixelSize + kSpacing;
    }
    painter.setFont(titleFont());
    painter.setPen(m_optionEnabled ? primary : BXColor::textSecondary().resolved(this));
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_title);
}

void StyleOptionChip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The press point is kept for the drag-distance test in mouseMoveEvent.
        m_pressPosition = event->position().toPoint();
        m_pressed = true;
    }
    QAbstractButton::mousePressEvent(event);
}

void StyleOptionChip::keyPressEvent(QKeyEvent *event)
{
    if (BXKeyboardFocus::isActivation(event)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event); // Space; the Menu key reaches contextMenuEvent
}

void StyleOptionChip::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared so that one press starts at most one drag.
        m_pressed = false;
        setDown(false); // the release goes to the drag, not to a click
        // The editor runs the drag here; it never deletes this chip before this returns.
        emit dragStarted();
        return;
    }
    QAbstractButton::mouseMoveEvent(event);
}

void StyleOptionChip::dragEnterEvent(QDragEnterEvent *event)
{
    emit dragEntered(event);
}

void StyleOptionChip::dragMoveEvent(QDragMoveEvent *event)
{
    // Accepted regardless of the data; the editor decides on drop whether the drag came from one
    // of its chips.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void StyleOptionChip::dropEvent(QDropEvent *event)
{
    emit dropped(event);
}

void StyleOptionChip::contextMenuEvent(QContextMenuEvent *event)
{
    emit contextMenuRequested(event->globalPos());
}

} // namespace brevilox
