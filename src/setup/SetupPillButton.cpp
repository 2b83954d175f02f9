/*
 * Draws and drives a capsule-shaped button on QAbstractButton. The kind picks the fill and text
 * colours. The same 13 px font measures the text in sizeHint and draws it in paintEvent, so the
 * hinted width fits what is painted. While busy, a twelve-spoke spinner takes the place of the
 * leading image; a repeating Scheduler timer turns it, and stopSpinner cancels that timer on
 * unbusy, on hide and in the destructor. The ignores-clicks flag swallows mouse presses, releases
 * and Space before QAbstractButton sees them, and the button keeps its normal colours.
 */
#include "setup/SetupPillButton.h"

#include "design/BXColor.h"
#include "design/BXKeyboardFocus.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace brevilox {

namespace {

QFont pillFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    return font;
}

// Multiplies the alpha rather than replacing it: an opaque colour at 0.4 ends at 0.4, and a
// half-transparent one ends at 0.2.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

constexpr qreal kSpinnerSide = 12;
constexpr qreal kGap = 6;

} // namespace

SetupPillButton::SetupPillButton(Kind kind, const QString &text, QWidget *parent)
    : QAbstractButton(parent), m_kind(kind)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    // By Tab, never by a click (BXKeyboardFocus); Space presses it, and Return presses it once Tab
    // put the focus there (else Return is the root view's and goes to the primary button).
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

SetupPillButton::~SetupPillButton()
{
    stopSpinner();
}

void SetupPillButton::setLeadingImage(const QImage &image, const QSizeF &size)
{
    m_image = image;
    m_imageSize = size;
    updateGeometry();
    update();
}

void SetupPillButton::setBusy(bool busy, Scheduler *scheduler)
{
    m_scheduler = scheduler;
    if (busy == m_busy) {
        return;
    }
    m_busy = busy;
    stopSpinner();
    if (busy && m_scheduler) {
        const QPointer<SetupPillButton> self(this);
        // One step every 80 ms over twelve steps, so a full turn takes 960 ms. The QPointer keeps
        // a tick that arrives after destruction from touching the button.
        m_spinTimer = m_scheduler->repeating(Scheduler::Duration(80), [self] {
            if (self) {
                self->m_spinStep = (self->m_spinStep + 1) % 12;
                self->update();
            }
        });
    }
    updateGeometry();
    update();
}

void SetupPillButton::stopSpinner()
{
    if (m_spinTimer != 0 && m_scheduler) {
        m_scheduler->cancel(m_spinTimer);
    }
    m_spinTimer = 0;
}

void SetupPillButton::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    if (m_busy) {
        // A hidden spinner needs no frames; it starts again from setBusy.
        stopSpinner();
        // Clearing the flag makes the next setBusy(true) count as a change and start a new timer.
        // Without it, the early return would leave a re-shown button's spinner frozen.
        m_busy = false;
    }
}

// The spinner wins over the image when both are set: 12 + 6 = 18 while busy.
qreal SetupPillButton::leadingWidth() const
{
    if (m_busy) {
        return kSpinnerSide + kGap;
    }
    if (!m_image.isNull()) {
        return m_imageSize.width() + kGap;
    }
    return 0;
}

QSize SetupPillButton::sizeHint() const
{
    const QFontMetricsF metrics(pillFont(font()));
    // 16 px of padding on each side. A 40 px label with no image gives exactly 72; the same label
    // while busy gives 16 + 18 + 40 + 16 = 90.
    const qreal width = 16 + leadingWidth() + metrics.horizontalAdvance(text()) + 16;
    return {std::max(kMinimumWidth, int(std::ceil(width))), kHeight};
}

QColor SetupPillButton::textColor() const
{
    const bool dark = false; // the set-up window is always light
    switch (m_kind) {
    case Kind::Primary:
    case Kind::Google:
    case Kind::Apple: return BXColor::white().resolved(dark);
    case Kind::Secondary:
        return isEnabled() ? BXColor::textPrimary().resolved(dark) : withAlpha(BXColor::textPrimary().resolved(dark), 0.4);
    }
    return {};
}

QColor SetupPillButton::backgroundColor() const
{
    const bool dark = false;
    // A button that ignores clicks is never drawn pressed, even if Qt set it down.
    const bool pressed = isDown() && !m_ignoresClicks;
    switch (m_kind) {
    case Kind::Primary:
        if (!isEnabled()) {
            return BXColor::fillTertiaryPressed().resolved(dark);
        }
        return (pressed ? BXColor::fillSecondaryPressed() : BXColor::fillSecondary()).resolved(dark);
    case Kind::Secondary: return (pressed ? BXColor::fillTertiaryPressed() : BXColor::fillTertiary()).resolved(dark);
    case Kind::Google: return pressed ? withAlpha(BXColor::linkBlue().resolved(dark), 0.8) : BXColor::linkBlue().resolved(dark);
    case Kind::Apple: return pressed ? withAlpha(Qt::black, 0.75) : QColor(Qt::black);
    }
    return {};
}

bool SetupPillButton::hitButton(const QPoint &pos) const
{
    QPainterPath capsule;
    // The corner radius is half the height, so the ends are full half-circles. A press in a corner
    // outside them is not a hit and does not set the button down.
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    return capsule.contains(pos);
}

void SetupPillButton::mousePressEvent(QMouseEvent *event)
{
    if (m_ignoresClicks) {
        // Accepted so the press goes no further to the parent. QAbstractButton never sees it, so
        // the button is not set down and emits no clicked.
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void SetupPillButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_ignoresClicks) {
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void SetupPillButton::keyPressEvent(QKeyEvent *event)
{
    // Only Space is swallowed here. Return reaches the root view's shortcut, which checks
    // ignoresClicks itself.
    if (m_ignoresClicks && event->key() == Qt::Key_Space) {
        event->accept(); // as a click would be: a busy button does nothing
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SetupPillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, backgroundColor());
    if (hasFocus()) {
        BXKeyboardFocus::drawRing(painter, capsule);
        // A white line inside the ring: it shows on the blue and the black pills as well.
        const qreal inset = BXKeyboardFocus::kRingWidth + 0.5;
        QPainterPath inner;
        const QRectF innerBounds = bounds.adjusted(inset, inset, -inset, -inset);
        inner.addRoundedRect(innerBounds, innerBounds.height() / 2, innerBounds.height() / 2);
        painter.setPen(QPen(QColor(Qt::white), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(inner);
    }

    const QFont font = pillFont(this->font());
    const QFontMetricsF metrics(font);
    // 32 is the two 16 px paddings of sizeHint. A negative room is clamped to 0 so elidedText gets
    // a valid width.
    const qreal room = bounds.width() - 32 - leadingWidth();
    const QString label = metrics.elidedText(text(), Qt::ElideRight, std::max<qreal>(0, room));
    const qreal contentWidth = leadingWidth() + metrics.horizontalAdvance(label);
    // The leading item and the label are centred as one block: a 100 wide pill with 60 px of
    // content starts at x = 20.
    qreal x = bounds.center().x() - contentWidth / 2;
    const qreal cy = bounds.center().y();
    const QColor color = textColor();
    if (m_busy) {
        // A small light spinner: twelve spokes, the leading one brightest.
        painter.save();
        painter.translate(x + kSpinnerSide / 2, cy);
        for (int i = 0; i < 12; ++i) {
            QColor spoke = Qt::white;
            // Alpha runs from 0.25 to 1.0 by distance from m_spinStep. At step 3, spoke 3 gets
            // 0.25 and spoke 2 gets 1.0, so the bright spoke moves one place each tick.
            spoke.setAlphaF(0.25 + 0.75 * ((i + 12 - m_spinStep) % 12) / 11.0);
            painter.setPen(QPen(spoke, 1.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -3), QPointF(0, -kSpinnerSide / 2));
            painter.rotate(30);
        }
        painter.restore();
        x += kSpinnerSide + kGap;
    } else if (!m_image.isNull()) {
        painter.drawImage(QRectF(QPointF(x, cy - m_imageSize.height() / 2), m_imageSize), m_image);
        x += m_imageSize.width() + kGap;
    }
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(x, bounds.top(), bounds.right() - x, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
}

} // namespace brevilox
