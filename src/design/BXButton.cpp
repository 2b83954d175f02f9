/*
 * Draws and drives the design system's push button. Each setter changes one field and calls
 * contentChanged, which refreshes the accessible name, size policy, geometry and paint.
 * contentSize plus the style's insets give the size hint, and contentLayout centres the same
 * content inside the widget for painting, hit-testing the icons and placing the spinner. A left
 * press starts up to three things at once: the base class's click, a scheduler timer for the long
 * press, and a press on an icon that bypasses the base click. onClicked opens the URL in link form
 * or runs the content action, depending on the long-press state.
 */
#include "design/BXButton.h"

#include "design/BXKeyboardFocus.h"

#include "design/BXColor.h"
#include "design/BXImageLibrary.h"

#include <QDesktopServices>
#include "design/BXEmojiText.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace brevilox {

// The default opener passes the URL to the platform; setUrlOpener can replace it.
BXButton::BXButton(Scheduler &scheduler, BXButtonContent text, BXButtonType buttonType, QWidget *parent)
    : BXKeyboardButton(parent)
    , m_scheduler(scheduler)
    , m_text(std::move(text))
    , m_buttonType(buttonType)
    , m_urlOpener([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    setFocusPolicy(Qt::TabFocus); // by Tab, never by a click (BXKeyboardFocus)
    setAttribute(Qt::WA_Hover);
    // clicked fires for mouse releases and keyboard activation alike, so both go through
    // onClicked's long-press gate.
    connect(this, &QAbstractButton::clicked, this, &BXButton::onClicked);
    contentChanged();
}

BXButton::~BXButton()
{
    // The pending timer's callback captures this, so it must be cancelled before the widget goes
    // away.
    cancelLongPress();
}

void BXButton::setTextStyle(BXTextStyle style)
{
    m_textStyle = style;
    contentChanged();
}

void BXButton::setTextWeight(BXTextWeight weight)
{
    m_textWeight = weight;
    contentChanged();
}

void BXButton::setLeadingContent(std::optional<BXButtonIcon> icon)
{
    m_leading = std::move(icon);
    contentChanged();
}

void BXButton::setTrailingContent(std::optional<BXButtonIcon> icon)
{
    m_trailing = std::move(icon);
    contentChanged();
}

void BXButton::setIsDisabled(bool disabled)
{
    m_isDisabled = disabled;
    // Only repaints: the insets do not depend on the disabled flag, so the size stays the same.
    update();
}

void BXButton::setIsLoading(bool loading)
{
    m_isLoading = loading;
    if (loading) {
        m_iconPress = IconPart::None; // the icons stop reacting at once
    }
    // The spinner runs only while the button is both loading and visible; contentChanged then
    // grows the height to at least the icon size.
    updateSpinner();
    contentChanged();
}

void BXButton::setShouldFillFullWidth(bool fill)
{
    m_shouldFillFullWidth = fill;
    contentChanged();
}

void BXButton::setUrl(const QUrl &url)
{
    m_url = url;
    if (isLink()) {
        // The link form never starts a long press, so any pending one from the button form is
        // dropped.
        cancelLongPress();
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
    update();
}

void BXButton::setUrlOpener(std::function<void(const QUrl &)> opener)
{
    m_urlOpener = std::move(opener);
}

BXButtonStyle BXButton::buttonStyle() const
{
    // isLargeButton keeps its default of false here, so non-text buttons always use the small
    // insets; for example, a secondary button with a leading icon gets 8, 7.5, 12, 7.5.
    return BXButtonStyle{m_buttonType, m_leading.has_value(), m_trailing.has_value(), m_isDisabled};
}

void BXButton::contentChanged()
{
    setAccessibleName(m_text.text);
    // The button stays fixed width unless told to fill, and is always fixed height.
    setSizePolicy(m_shouldFillFullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

QFont BXButton::titleFont() const
{
    return bxFont(m_textStyle, m_textWeight);
}

// Width is the title's advance plus 20 for each icon (16 icon + 4 spacing); height is the larger
// of the font height and 16. Example: a 60-wide title with a leading icon → 80.
QSizeF BXButton::contentSize() const
{
    const QFontMetricsF metrics(titleFont());
    qreal width = BXEmojiText::advance(m_text.text, titleFont());
    qreal height = metrics.height();
    if (m_leading) {
        width += kIconSize + kSpacing;
        height = std::max(height, kIconSize);
    }
    if (m_trailing) {
        width += kSpacing + kIconSize;
        height = std::max(height, kIconSize);
    }
    if (m_isLoading) {
        height = std::max(height, kIconSize); // the progress indicator's frame
    }
    return {width, height};
}

QSize BXButton::sizeHint() const
{
    const QSizeF content = contentSize();
    const QMarginsF insets = buttonStyle().insets();
    // Example: a secondary button with no icons and 60×17 content → ceil(12+60+12)=84 by
    // ceil(7.5+17+7.5)=32.
    return QSize(int(std::ceil(insets.left() + content.width() + insets.right())),
                 int(std::ceil(insets.top() + content.height() + insets.bottom())));
}

QSize BXButton::minimumSizeHint() const
{
    // Equal to the hint, so a layout never squeezes the button below its content plus insets.
    return sizeHint();
}

BXButton::Geometry BXButton::contentLayout() const
{
    const QMarginsF insets = buttonStyle().insets();
    const QRectF inner = QRectF(rect()).marginsRemoved(insets);
    const QSizeF content = contentSize();
    // A widget narrower than its content shrinks only the title; the icons keep their 16 px.
    const qreal width = std::min(content.width(), inner.width());
    const qreal left = inner.left() + (inner.width() - width) / 2;
    const qreal centreY = inner.center().y();
    const QFontMetricsF metrics(titleFont());

    Geometry g;
    qreal x = left;
    if (m_leading) {
        g.leading = QRectF(x, centreY - kIconSize / 2, kIconSize, kIconSize);
        x += kIconSize + kSpacing;
    }
    const qreal trailingSpace = m_trailing ? kSpacing + kIconSize : 0.0;
    // The title gets what the icons leave, never less than 0. Example: inner width 50 with a
    // leading icon → x = left+20, title 30 wide.
    const qreal titleWidth = std::max<qreal>(0.0, left + width - trailingSpace - x);
    g.title = QRectF(x, centreY - metrics.height() / 2, titleWidth, metrics.height());
    x += titleWidth;
    if (m_trailing) {
        g.trailing = QRectF(x + kSpacing, centreY - kIconSize / 2, kIconSize, kIconSize);
    }
    const QPointF centre(left + width / 2, centreY);
    // The spinner sits on the centre of the content block, drawn over the dimmed title and icons.
    g.spinner = QRectF(centre.x() - kIconSize / 2, centre.y() - kIconSize / 2, kIconSize, kIconSize);
    return g;
}

QRectF BXButton::leadingIconRect() const
{
    return contentLayout().leading;
}

QRectF BXButton::trailingIconRect() const
{
    return contentLayout().trailing;
}

QRectF BXButton::titleRect() const
{
    return contentLayout().title;
}

qreal BXButton::currentOpacity() const
{
    return isLink() ? 1.0 : buttonStyle().opacity(isDown());
}

void BXButton::paintEvent(QPaintEvent *)
{
    const bool dark = BXColor::isDarkAppearance(palette());
    const BXButtonStyle style = buttonStyle();
    // The link form ignores the press for the background, matching its constant opacity.
    const bool pressed = !isLink() && isDown();
    const Geometry g = contentLayout();
    const qreal dpr = devicePixelRatioF();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(currentOpacity());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    // Clipping keeps the fill and the focus ring inside the rounded shape.
    painter.setClipPath(shape);
    painter.fillPath(shape, style.background(pressed, dark));
    if (hasFocus()) {
        BXKeyboardFocus::drawRing(painter, shape);
    }

    const QColor label = style.labelColor(dark);
    // Loading multiplies the press opacity, e.g. a pressed, loading primary button draws at 0.65 ×
    // 0.7 = 0.455; the opacity is not reset, so the spinner uses it too.
    painter.setOpacity(currentOpacity() * (m_isLoading ? kLoadingOpacity : 1.0));
    const auto drawIcon = [&](const std::optional<BXButtonIcon> &icon, const QRectF &where) {
        if (icon) {
            painter.drawImage(where.topLeft(),
                              BXImageLibrary::renderTemplate(icon->content, where.size(), label, dpr));
        }
    };
    drawIcon(m_leading, g.leading);
    drawIcon(m_trailing, g.trailing);

    painter.setPen(label);
    // Half a pixel of slack keeps a title whose advance exactly fills the rect from being elided
    // by rounding.
    const QString title = BXEmojiText::elided(m_text.text, titleFont(), g.title.width() + 0.5);
    BXEmojiText::drawLine(painter, g.title, title, titleFont());

    if (m_isLoading) {
        BXSpinner::paint(painter, g.spinner, style.foreground(pressed, dark), m_spinner->phase());
    }
}

void BXButton::updateSpinner()
{
    m_spinner->setRunning(m_isLoading && isVisible());
}

void BXButton::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    updateSpinner();
}

void BXButton::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    updateSpinner();
}

// Icons count only when present and while not loading; hit-testing uses the same layout as
// painting, so it follows any resize.
BXButton::IconPart BXButton::iconAt(const QPointF &pos) const
{
    if (m_isLoading) {
        return IconPart::None; // the content does not react while loading
    }
    const Geometry g = contentLayout();
    if (m_leading && g.leading.contains(pos)) {
        return IconPart::Leading;
    }
    if (m_trailing && g.trailing.contains(pos)) {
        return IconPart::Trailing;
    }
    return IconPart::None;
}

void BXButton::cancelLongPress()
{
    // A timer id of 0 means no long press is pending.
    if (m_longPressTimer != 0) {
        m_scheduler.cancel(m_longPressTimer);
        m_longPressTimer = 0;
    }
}

void BXButton::mousePressEvent(QMouseEvent *event)
{
    // Other buttons get the base behaviour only: no long press and no icon press.
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    // Reset on every left press, so a long press from an earlier hold cannot suppress this press's
    // icon click.
    m_longPressActionRan = false;
    if (!isLink()) {
        // The long-press gesture runs alongside the click: it begins with the press...
        m_isLongPressing = true;
        m_pressOrigin = event->position();
        // Drops any timer still pending, so only one long press can be scheduled at a time.
        cancelLongPress();
        m_longPressTimer = m_scheduler.singleShot(kLongPressDuration, [this] {
            // ...and is recognised after the hold without moving away.
            m_longPressTimer = 0;
            m_isLongPressing = false;
            if (m_text.longPressedAction) {
                m_longPressActionRan = true;
                // The copy keeps the function alive even if the action reassigns the content that
                // holds it.
                auto action = m_text.longPressedAction; // may replace the content
                action();
            }
        });
    }
    m_iconPress = iconAt(event->position());
    if (m_iconPress != IconPart::None) {
        // Without the base press the button never goes down, so releasing over an icon emits no
        // clicked.
        event->accept(); // the icon's own click, not the button's
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void BXButton::mouseMoveEvent(QMouseEvent *event)
{
    if (m_longPressTimer != 0) {
        const QPointF moved = event->position() - m_pressOrigin;
        // Straight-line distance must exceed 10 px: a move of (6, 8) is exactly 10 and keeps the
        // gesture, while (8, 8) ≈ 11.3 cancels it.
        if (std::hypot(moved.x(), moved.y()) > kLongPressMaxMovement) {
            cancelLongPress(); // the gesture fails; the press state stays as it is
        }
    }
    if (m_iconPress != IconPart::None) {
        event->accept();
        return;
    }
    QAbstractButton::mouseMoveEvent(event);
}

void BXButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Any left release before 300 ms cancels the timer, so a short hold never runs the
        // long-press action.
        cancelLongPress();
    }
    if (m_iconPress != IconPart::None && event->button() == Qt::LeftButton) {
        const IconPart part = m_iconPress;
        m_iconPress = IconPart::None;
        event->accept();
        // A hold that ran the long-press action replaces the icon's click, as it does the button's.
        if (!m_longPressActionRan && iconAt(event->position()) == part) {
            runIcon(part);
        }
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void BXButton::runIcon(IconPart part)
{
    // This holds a reference, so the action is copied before it is called.
    const auto &icon = part == IconPart::Leading ? m_leading : m_trailing;
    if (!icon) {
        return;
    }
    // Copies: the callback may replace the icon or the content.
    auto action = icon->action ? icon->action : m_text.action;
    if (action) {
        action();
    }
}

void BXButton::onClicked()
{
    if (isLink()) {
        if (m_urlOpener) {
            m_urlOpener(m_url);
        }
        return;
    }
    // With a long-press action the click runs only for a press that did not turn into a long
    // press; a keyboard activation before any press therefore runs nothing.
    if (m_text.longPressedAction && !m_isLongPressing) {
        return;
    }
    auto action = m_text.action;
    if (action) {
        action();
    }
}

} // namespace brevilox
