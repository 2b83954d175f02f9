/*
 * A checkable chip whose check mark, label and clear button are placed by contentLayout(), which
 * sizing, painting, eliding and hit tests all share. m_selection runs from 0 to 1 and blends every
 * colour; toggled drives an animation towards it. Presses on the clear rect are captured by the
 * mouse handlers and emit clearClicked instead of reaching QAbstractButton, and the empty
 * nextCheckState keeps a click from toggling the checked state. Width is capped by m_maxWidth,
 * which showEvent widens to kShownMaxWidth.
 */
#include "design/BXPill.h"

#include "design/BXKeyboardFocus.h"

#include "design/BXColor.h"
#include "design/BXImageLibrary.h"

#include "design/BXEmojiText.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace brevilox {

namespace {

QColor mix(const QColor &from, const QColor &to, qreal t)
{
    // Per-channel linear blend, alpha included: t=0 gives `from`, t=1 gives `to`, and black to
    // white at t=0.5 gives (0.5, 0.5, 0.5).
    const auto lerp = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(lerp(from.redF(), to.redF()), lerp(from.greenF(), to.greenF()),
                            lerp(from.blueF(), to.blueF()), lerp(from.alphaF(), to.alphaF()));
}

} // namespace

BXPill::BXPill(QString text, bool checked, bool hasCheckbox, bool hasClearButton, std::optional<qreal> maxWidth,
               QWidget *parent)
    : BXKeyboardButton(parent)
    , m_text(std::move(text))
    , m_hasCheckbox(hasCheckbox)
    , m_hasClearButton(hasClearButton)
    , m_maxWidth(maxWidth)
    , m_selection(checked ? 1.0 : 0.0)
{
    setFocusPolicy(Qt::TabFocus); // by Tab, never by a click (BXKeyboardFocus)
    setCheckable(true);
    setChecked(checked);
    // Connected after setChecked, so the initial state starts no animation.
    connect(this, &QAbstractButton::toggled, this, &BXPill::animateSelection);
    layoutChanged();
}

void BXPill::setPillText(const QString &text)
{
    m_text = text;
    layoutChanged();
}

void BXPill::animateSelection(bool selected)
{
    // Created on the first toggle and parented to the pill, so it is deleted with the pill.
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(kSelectionAnimationMs);
        m_animation->setEasingCurve(QEasingCurve::OutQuad);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_selection = value.toReal();
            update();
        });
    }
    m_animation->stop();
    // Starting from the current m_selection means a toggle in mid-animation turns back from where
    // the look is, instead of jumping.
    m_animation->setStartValue(m_selection);
    m_animation->setEndValue(selected ? 1.0 : 0.0);
    // A hidden pill jumps straight to the end look, because an animation would not be seen.
    if (isVisible()) {
        m_animation->start();
    } else {
        m_selection = selected ? 1.0 : 0.0;
        update();
    }
}

void BXPill::setHasClearButton(bool on)
{
    m_hasClearButton = on;
    layoutChanged();
}

void BXPill::layoutChanged()
{
    setAccessibleName(m_text);
    // Fixed in both directions, so layouts give the pill exactly its sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (m_maxWidth) {
        // Rounded up, so a fractional limit such as 150.5 becomes 151 and the text is not cut
        // short.
        setMaximumWidth(int(std::ceil(*m_maxWidth)));
    }
    updateGeometry();
    update();
}

void BXPill::showEvent(QShowEvent *event)
{
    // Once on screen a limited pill takes the wider limit; an unlimited one stays unlimited.
    if (m_maxWidth && *m_maxWidth != kShownMaxWidth) {
        m_maxWidth = kShownMaxWidth;
        layoutChanged();
    }
    QAbstractButton::showEvent(event);
}

QFont BXPill::textFont() const
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(kFontPixelSize);
    font.setWeight(QFont::Normal);
    return font;
}

qreal BXPill::naturalWidth() const
{
    // For example, a 40 px label with check mark and clear button: 12 + 40 + (16 + 4) + (4 + 16 +
    // 8) = 100. Without the clear button the trailing part is 12.
    qreal width = kLeadingInset + BXEmojiText::advance(m_text, textFont());
    if (m_hasCheckbox) {
        width += kIconSize + kGap;
    }
    width += m_hasClearButton ? kGap + kIconSize + kTrailingInsetWithClear : kTrailingInset;
    return width;
}

QSize BXPill::sizeHint() const
{
    qreal width = naturalWidth();
    if (m_maxWidth) {
        width = std::min(width, *m_maxWidth);
    }
    qreal content = QFontMetricsF(textFont()).height();
    if (m_hasCheckbox || m_hasClearButton) {
        content = std::max(content, kIconSize);
    }
    // Height is the font height, or 16 if an icon is taller, plus 2 × 5.5. A 17 px font height
    // gives 28.
    return QSize(int(std::ceil(width)), int(std::ceil(content + 2 * kVerticalInset)));
}

QSize BXPill::minimumSizeHint() const
{
    // Equal to the hint, so a layout never squeezes the pill below its capped natural width.
    return sizeHint();
}

BXPill::Geometry BXPill::contentLayout() const
{
    const QRectF bounds(rect());
    const qreal centreY = bounds.center().y();
    const qreal textHeight = QFontMetricsF(textFont()).height();
    Geometry g;
    qreal x = bounds.left() + kLeadingInset;
    if (m_hasCheckbox) {
        g.check = QRectF(x, centreY - kIconSize / 2, kIconSize, kIconSize);
        x += kIconSize + kGap;
    }
    const qreal trailing =
        m_hasClearButton ? kGap + kIconSize + kTrailingInsetWithClear : kTrailingInset;
    const qreal natural = BXEmojiText::advance(m_text, textFont());
    // Clamped at zero, so in a pill that is too narrow the text rect shrinks to nothing rather
    // than going negative.
    const qreal room = std::max<qreal>(0.0, bounds.right() - trailing - x);
    g.text = QRectF(x, centreY - textHeight / 2, std::min(natural, room), textHeight);
    if (m_hasClearButton) {
        // Placed after the text's right end, not at the pill's edge, so it sits just past the
        // label.
        g.clear = QRectF(g.text.right() + kGap, centreY - kIconSize / 2, kIconSize, kIconSize);
    }
    return g;
}

QRectF BXPill::checkmarkRect() const
{
    return contentLayout().check;
}

QRectF BXPill::textRect() const
{
    return contentLayout().text;
}

QRectF BXPill::clearButtonRect() const
{
    return contentLayout().clear;
}

QString BXPill::displayedText() const
{
    // A little slack: the room is measured with the same metrics, so rounding must not elide.
    return BXEmojiText::elided(m_text, textFont(), contentLayout().text.width() + 0.5);
}

void BXPill::paintEvent(QPaintEvent *)
{
    const bool dark = BXColor::isDarkAppearance(palette());
    const qreal t = m_selection;
    const QColor content = mix(BXColor::textPrimary().resolved(dark), BXColor::navy().resolved(dark), t);
    const QColor fill = mix(BXColor::fillOnAccent().resolved(dark), BXColor::accentYellow().resolved(dark), t);
    const QColor border = mix(BXColor::textMuted().resolved(dark), BXColor::navy().resolved(dark), t);
    const Geometry g = contentLayout();
    const qreal dpr = devicePixelRatioF();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A capsule; the 1 px border is drawn inside the bounds.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height makes both ends semicircles; 100 caps the radius for very tall pills.
    const qreal radius = std::min<qreal>(100.0, shape.height() / 2);
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, 1.0));
    painter.drawPath(path);
    // Drawn whenever the pill has focus; the TabFocus policy keeps a click from giving it.
    if (hasFocus()) {
        QPainterPath outline;
        // Uses the unadjusted rect, so the ring's 2 px inner band covers the 1 px border.
        outline.addRoundedRect(QRectF(rect()), radius, radius);
        BXKeyboardFocus::drawRing(painter, outline);
    }

    if (m_hasCheckbox) {
        painter.drawImage(g.check.topLeft(),
                          BXImageLibrary::renderTemplate(QStringLiteral("ic_checkmark"), g.check.size(), content, dpr));
    }
    painter.setPen(content);
    BXEmojiText::drawLine(painter, g.text, displayedText(), textFont());
    if (m_hasClearButton) {
        painter.drawImage(g.clear.topLeft(),
                          BXImageLibrary::renderTemplate(QStringLiteral("ic_xmark"), g.clear.size(), content, dpr));
    }
}

void BXPill::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_hasClearButton &&
        contentLayout().clear.contains(event->position())) {
        m_clearPressed = true;
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void BXPill::mouseMoveEvent(QMouseEvent *event)
{
    // While the clear button is held, moves are swallowed, so the base class never shows a pressed
    // pill.
    if (m_clearPressed) {
        event->accept();
        return;
    }
    QAbstractButton::mouseMoveEvent(event);
}

void BXPill::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_clearPressed && event->button() == Qt::LeftButton) {
        m_clearPressed = false;
        event->accept();
        // Emits only when the release is still inside the clear rect; dragging off it cancels.
        if (m_hasClearButton && contentLayout().clear.contains(event->position())) {
            emit clearClicked();
        }
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void BXPill::keyPressEvent(QKeyEvent *event)
{
    // Only a pill that has a clear button uses these keys; otherwise they fall through like every
    // other key.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && m_hasClearButton) {
        emit clearClicked(); // the clear button's own key
        return;
    }
    BXKeyboardButton::keyPressEvent(event);
}

} // namespace brevilox
