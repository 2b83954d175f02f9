/*
 * Draws a provider sign-in button by hand on a QAbstractButton: a rounded rectangle with a leading
 * image or spinner and a title, laid out as one row centred in the button. sizeHint and paintEvent
 * share titleFont(), leadingSize() and spacing(), so the width asked for matches the row that is
 * painted. setLoading, showEvent and hideEvent all go through updateSpinner, and paintEvent reads
 * the spinner's phase when it draws. Keyboard activation and enabled changes reach the same click
 * and repaint paths as the mouse.
 */
#include "shell/signin/SignInButton.h"

#include "design/BXColor.h"
#include "design/BXImageLibrary.h"
#include "design/BXKeyboardFocus.h"
#include "design/BXSpinner.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace brevilox {

namespace {

// One font for both measuring in sizeHint and drawing in paintEvent; if they differed, the hinted
// width would not fit the painted title.
QFont titleFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

SignInButton::SignInButton(Look look, const QString &title, QWidget *parent) : QAbstractButton(parent), m_look(look)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
}

SignInButton::~SignInButton() = default;

void SignInButton::setLoading(bool loading)
{
    // An unchanged state returns early, so repeated calls neither touch the spinner nor repaint.
    if (m_isLoading == loading) {
        return;
    }
    m_isLoading = loading;
    // Loading alone does not start the spinner; updateSpinner also requires the button to be
    // visible.
    updateSpinner();
    update();
}

bool SignInButton::isSpinning() const
{
    return m_spinner->isRunning();
}

QSizeF SignInButton::leadingSize() const
{
    return m_look == Look::Google ? QSizeF(18, 18) : QSizeF(16, 16);
}

qreal SignInButton::spacing() const
{
    return m_look == Look::Google ? 8.0 : 6.0;
}

QSize SignInButton::sizeHint() const
{
    // Image, gap, title advance and 32 pixels of padding. For example, Google with a 100-pixel
    // title gives 18 + 8 + 100 + 32 = 158, rounded up.
    const qreal width = leadingSize().width() + spacing() + QFontMetricsF(titleFont()).horizontalAdvance(text()) + 32;
    return {int(std::ceil(width)), kHeight};
}

QSize SignInButton::minimumSizeHint() const
{
    // A 40 x 40 minimum lets layouts squeeze the button far below sizeHint; paintEvent then elides
    // the title to fit.
    return {kHeight, kHeight};
}

void SignInButton::keyPressEvent(QKeyEvent *event)
{
    if (BXKeyboardFocus::isActivation(event)) {
        click(); // Return presses the button Tab reached, as Space does
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SignInButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on every side puts the 1-pixel antialiased border on pixel centres, so it is
    // not clipped at the widget's edge.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
    const bool google = m_look == Look::Google;
    // Both buttons are drawn light whatever the system appearance: the window stays light.
    painter.fillPath(shape, google ? BXColor::fillOnAccent().light() : QColor(Qt::black));
    if (google) {
        painter.setPen(QPen(BXColor::fillTertiary().light(), 1));
        painter.drawPath(shape);
    }
    if (hasFocus()) {
        BXKeyboardFocus::drawRing(painter, shape);
        if (!google) {
            // A white line inside the ring: the blue alone hardly shows on the black button.
            QPainterPath inner;
            // The inner line sits just inside the ring, and the corner radius shrinks by the same
            // inset so both curves stay concentric.
            const qreal inset = BXKeyboardFocus::kRingWidth + 0.5;
            inner.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset,
                                 kCornerRadius - inset);
            painter.setPen(QPen(QColor(Qt::white), 1));
            painter.drawPath(inner);
        }
    }
    // Opacity is set only after the fill, border and focus ring are drawn, so dimming for disabled
    // or pressed affects just the image, spinner and title.
    if (!isEnabled()) {
        painter.setOpacity(0.5);
    } else if (isDown()) {
        painter.setOpacity(0.75);
    }

    const QColor foreground = google ? BXColor::textPrimary().light() : QColor(Qt::white);
    const QFont font = titleFont();
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text());
    const QSizeF lead = leadingSize();
    // The row is capped at the bounds less 16 (8 pixels per side). A 120-wide Apple button has
    // bounds of 119, so a 16 + 6 + 150 row is cut to 103 and the title gets 81 pixels.
    const qreal rowWidth = std::min(lead.width() + spacing() + textWidth, bounds.width() - 16);
    const qreal left = bounds.center().x() - rowWidth / 2;
    const QRectF leadRect(QPointF(left, bounds.center().y() - lead.height() / 2), lead);
    const QRectF textRect(leadRect.right() + spacing(), bounds.top(), rowWidth - lead.width() - spacing(), bounds.height());

    if (m_isLoading) {
        // Light spokes on the black button; every spoke at full strength before it fades.
        QColor spokes = google ? BXColor::textSecondary().light() : QColor(Qt::white);
        spokes.setAlphaF(1.0f);
        BXSpinner::paint(painter, leadRect, spokes, m_spinner->phase());
    } else if (google) {
        painter.drawImage(leadRect, BXImageLibrary::render(QStringLiteral("ic_login_google"), lead, devicePixelRatioF()));
    } else {
        painter.drawImage(leadRect, BXImageLibrary::renderTemplate(QStringLiteral("sym_apple.logo"), lead, foreground,
                                                                   devicePixelRatioF()));
    }

    painter.setFont(font);
    painter.setPen(foreground);
    // Half a pixel of slack keeps a title that fits except for rounding from being elided.
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textRect.width() + 0.5));
}

void SignInButton::updateSpinner()
{
    // The spinner runs only while loading and visible, so a hidden button leaves it stopped.
    m_spinner->setRunning(m_isLoading && isVisible());
}

void SignInButton::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    updateSpinner();
}

void SignInButton::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    updateSpinner();
}

void SignInButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // A repaint on enabled changes is needed because paintEvent dims the content to half opacity
    // when disabled.
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
}

} // namespace brevilox
