/*
 * Draws the toast as a rounded capsule child widget of its host, sized to the wrapped text and
 * kept centred near the host's bottom edge by an event filter on the host's resizes. setMessage
 * sets m_presented and drives a QVariantAnimation that sweeps m_presence between 0 and 1.
 * paintEvent uses m_presence as opacity, and a finished fade-out hides the widget.
 */
#include "panel/PanelToastView.h"

#include "panel/PanelStyle.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace brevilox {

PanelToastView::PanelToastView(QWidget *host) : QWidget(host), m_host(host), m_fade(new QVariantAnimation(this))
{
    // Clicks pass through to the panel underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade->setDuration(kFadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_presence = value.toReal();
        update();
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        // A finished fade-in leaves the widget visible; only a finished fade-out hides it.
        if (!m_presented) {
            hide();
        }
    });
    host->installEventFilter(this);
    hide();
}

QFont PanelToastView::textFont() const
{
    return panelFont(12, QFont::Medium);
}

QRectF PanelToastView::textBounds(qreal maxWidth) const
{
    return QFontMetricsF(textFont()).boundingRect(QRectF(0, 0, maxWidth, 10000),
                                                  Qt::AlignHCenter | Qt::TextWordWrap, m_text);
}

QSize PanelToastView::sizeHint() const
{
    // Width left for text is the host width minus both gaps and both paddings, floored at 40: e.g.
    // a 440 px host leaves 440 - 32 - 28 = 380 px.
    const qreal room = (m_host ? m_host->width() : 440) - 2 * kBottomGap - 2 * kHorizontalPadding;
    const QRectF text = textBounds(std::max<qreal>(room, 40));
    return QSize(int(std::ceil(text.width() + 2 * kHorizontalPadding)),
                 int(std::ceil(text.height() + 2 * kVerticalPadding)));
}

void PanelToastView::place()
{
    const QSize size = sizeHint();
    setGeometry((m_host->width() - size.width()) / 2, m_host->height() - int(kBottomGap) - size.height(),
                size.width(), size.height());
    raise();
}

bool PanelToastView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        place();
    }
    // Returning false lets the host still handle its own resize.
    return false;
}

void PanelToastView::setMessage(const std::optional<QString> &message)
{
    const bool present = message.has_value();
    if (present) {
        m_text = *message;
        place();
        show();
    }
    // Presence is unchanged, so a new text is only redrawn and the fade is not restarted.
    if (present == m_presented) {
        update();
        return;
    }
    m_presented = present;
    m_fade->stop();
    // Starting from the current presence lets a fade reversed halfway continue from where it is
    // instead of jumping.
    m_fade->setStartValue(m_presence);
    m_fade->setEndValue(present ? 1.0 : 0.0);
    if (m_host->isVisible()) {
        m_fade->start();
    } else {
        m_presence = present ? 1.0 : 0.0;
        setVisible(present);
    }
}

void PanelToastView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_presence);
    const QRectF bounds(rect());
    const qreal radius = bounds.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(panelColor(BXColor::toastBackground()));
    painter.drawRoundedRect(bounds, radius, radius);
    painter.setFont(textFont());
    painter.setPen(panelColor(BXColor::white()));
    painter.drawText(bounds.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding),
                     Qt::AlignCenter | Qt::TextWordWrap, m_text);
}

} // namespace brevilox
