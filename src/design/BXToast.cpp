/*
 * A transient message widget drawn over a host. setShowing(true) may schedule a dismissal through
 * the injected Scheduler, positions the toast with place() and fades m_presence up to 1; hiding
 * fades it to 0 and hides the widget at the end. toastSize() wraps the message to the host's width
 * minus margins, and host resizes re-place the toast through an event filter. Pending timer ids
 * are kept in m_timers so the destructor can cancel them.
 */
#include "design/BXToast.h"

#include "design/BXImageLibrary.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace brevilox {

BXToast::BXToast(QWidget *host, Scheduler &scheduler, Config config, QString message)
    : QWidget(host)
    , m_host(host)
    , m_scheduler(scheduler)
    , m_config(std::move(config))
    , m_message(std::move(message))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Only a toast dismissed by a click takes mouse events; any other toast lets clicks through.
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_config.dismissOnClick);
    hide();
    if (host) {
        host->installEventFilter(this);
    }
}

BXToast::~BXToast()
{
    // A pending dismissal must not outlive the toast.
    for (const auto id : m_timers) {
        m_scheduler.cancel(id);
    }
}

BXToast::Config BXToast::standardConfig()
{
    // The 16 px font is switched to Medium weight by textFont() when it is used.
    QFont font = QGuiApplication::font();
    font.setPixelSize(16);
    return Config{BXColor::white(),
                  QString(),
                  font,
                  BXColor::toastBackground(),
                  2.0,
                  Transition::Opacity,
                  Animation{std::chrono::milliseconds(300), QEasingCurve::Linear}};
}

void BXToast::setShowing(bool showing)
{
    // Repeating the current state does nothing: no second timer and no signal.
    if (showing == m_isShowing) {
        return;
    }
    m_isShowing = showing;
    if (showing) {
        if (m_config.duration) {
            // The duration is in seconds, clamped at 0 and rounded to milliseconds, so 2.0 gives
            // 2000 ms.
            const auto delay = std::chrono::milliseconds(std::llround(std::max(0.0, *m_config.duration) * 1000.0));
            // The callback must erase its own id, which is only known once singleShot returns, so
            // the id is shared through this pointer.
            auto id = std::make_shared<Scheduler::TimerId>(0);
            *id = m_scheduler.singleShot(delay, [this, id] {
                std::erase(m_timers, *id);
                setShowing(false);
            });
            m_timers.push_back(*id);
        }
        // Restores the mouse setting that a previous hide turned off.
        setAttribute(Qt::WA_TransparentForMouseEvents, !m_config.dismissOnClick);
        place();
        show();
        raise();
        animateTo(1.0);
    } else {
        // While it fades out, clicks go to what lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        animateTo(0.0);
    }
    emit isShowingChanged(showing);
}

void BXToast::setMessage(const QString &message)
{
    m_message = message;
    place();
    update();
}

void BXToast::animateTo(qreal presence)
{
    if (m_fade) {
        // Stopping first lets a new target start from the current m_presence.
        m_fade->stop();
    }
    // Over a hidden host nobody would see the fade.
    const bool instant = m_config.transition == Transition::Identity ||
                         m_config.animation.duration.count() <= 0 || !m_host || !m_host->isVisible();
    if (instant) {
        m_presence = presence;
        // The instant path shows the widget only when presence is above zero.
        setVisible(presence > 0.0);
        update();
        return;
    }
    if (!m_fade) {
        m_fade = new QVariantAnimation(this);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_presence = value.toReal();
            update();
        });
        connect(m_fade, &QVariantAnimation::finished, this, [this] {
            // Hides only if the toast is still meant to be gone when the fade ends.
            if (!m_isShowing) {
                hide();
            }
        });
    }
    m_fade->setDuration(int(m_config.animation.duration.count()));
    m_fade->setEasingCurve(m_config.animation.curve);
    // Starting from the current value means reversing a half-done fade takes the remaining
    // distance rather than a full sweep.
    m_fade->setStartValue(m_presence);
    m_fade->setEndValue(presence);
    m_fade->start();
}

QFont BXToast::textFont() const
{
    QFont font = m_config.font;
    font.setWeight(QFont::Medium);
    return font;
}

int BXToast::textFlags() const
{
    // The same flags are used for measuring and for drawing, so the wrapping matches.
    return int(m_config.textAlignment) | Qt::TextWordWrap;
}

qreal BXToast::iconWidth() const
{
    return m_config.leadingIcon.isEmpty() ? 0.0 : kIconSize;
}

qreal BXToast::availableWidth() const
{
    const qreal hostWidth = m_host ? m_host->width() : 0.0;
    // With no host, the width is 0 and the text room later becomes 1.
    return std::max<qreal>(0.0, hostWidth - 2 * kHorizontalMargin);
}

QSizeF BXToast::toastSize() const
{
    const qreal fixed = 2 * m_config.horizontalPadding + iconWidth() + m_config.iconGap;
    const QFontMetricsF metrics(textFont());
    // At least 1, so a host narrower than margins and padding still measures, wrapping the text
    // tightly.
    const qreal room = std::max<qreal>(1.0, availableWidth() - fixed);
    const QRectF text = metrics.boundingRect(QRectF(0, 0, room, 1e6), textFlags(), m_message);
    const qreal contentHeight = std::max(text.height(), iconWidth());
    // Width is the fixed part plus the text width rounded up and capped at room. Height is both
    // vertical paddings plus the larger of the text height and the icon width.
    return {fixed + std::min(std::ceil(text.width()), room), 2 * m_config.verticalPadding + contentHeight};
}

QSize BXToast::sizeHint() const
{
    const QSizeF size = toastSize();
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void BXToast::place()
{
    if (!m_host) {
        return;
    }
    const QSize size = sizeHint();
    // Bottom placement: centred horizontally, with the bottom edge bottomMargin above the host's
    // bottom. Host 800x600, toast 200x40, margin 24: x = 300, y = 536.
    if (m_config.placement == Placement::Bottom) {
        setGeometry((m_host->width() - size.width()) / 2,
                    m_host->height() - int(m_config.bottomMargin) - size.height(), size.width(), size.height());
        raise(); // above whatever the host shows now
        return;
    }
    // The toast and its bottom margin form one box centred in the host.
    const int x = int(std::round((m_host->width() - size.width()) / 2.0));
    const int y = int(std::round((m_host->height() - (size.height() + m_config.bottomMargin)) / 2.0));
    setGeometry(QRect(QPoint(x, y), size));
}

QRectF BXToast::iconRect() const
{
    if (m_config.leadingIcon.isEmpty()) {
        return {};
    }
    // Vertically centred, at the left padding.
    return QRectF(m_config.horizontalPadding, (height() - kIconSize) / 2, kIconSize, kIconSize);
}

QRectF BXToast::textRect() const
{
    const qreal left = m_config.horizontalPadding + iconWidth() + m_config.iconGap;
    // The text's right edge mirrors the left padding.
    return QRectF(left, m_config.verticalPadding, std::max<qreal>(0.0, width() - m_config.horizontalPadding - left),
                  std::max<qreal>(0.0, height() - 2 * m_config.verticalPadding));
}

void BXToast::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Config opacity times presence fades the whole toast, e.g. 0.9 × 0.5 = 0.45.
    painter.setOpacity(m_config.opacity * m_presence);
    const QColor background = m_config.backgroundColor.resolved(this);
    if (m_config.shape == Shape::Capsule) {
        const QRectF bounds(rect());
        // Half the height gives round ends.
        const qreal radius = bounds.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawRoundedRect(bounds, radius, radius);
    } else {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        // The clip also trims the icon and text to the rounded corners.
        painter.setClipPath(shape);
        painter.fillPath(shape, background);
    }

    const QColor textColor = m_config.textColor.resolved(this);
    if (!m_config.leadingIcon.isEmpty()) {
        const QRectF icon = iconRect();
        painter.drawImage(icon.topLeft(), BXImageLibrary::renderTemplate(m_config.leadingIcon, icon.size(),
                                                                       textColor, devicePixelRatioF()));
    }
    painter.setFont(textFont());
    painter.setPen(textColor);
    painter.drawText(textRect(), textFlags(), m_message);
}

void BXToast::mousePressEvent(QMouseEvent *event)
{
    if (!m_config.dismissOnClick) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A click anywhere on the toast dismisses it.
    event->accept();
    setShowing(false);
}

bool BXToast::eventFilter(QObject *watched, QEvent *event)
{
    // Only host resizes re-place the toast; the event still continues to the host.
    if (watched == m_host && event->type() == QEvent::Resize) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace brevilox
