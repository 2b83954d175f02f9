/*
 * Eases a 3 px fill bar toward a target share clamped to 0..1. m_target holds the share asked for
 * and m_drawn the share painted. A child QVariantAnimation moves m_drawn to the target over 300 ms
 * and repaints at each value.
 */
#include "setup/SetupProgressBar.h"

#include "design/BXColor.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace brevilox {

SetupProgressBar::SetupProgressBar(double progress, QWidget *parent)
    : QWidget(parent), m_target(std::clamp(progress, 0.0, 1.0)), m_drawn(m_target), m_animation(new QVariantAnimation(this))
{
    setFixedHeight(3);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation->setDuration(300);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_drawn = value.toDouble();
        update();
    });
}

void SetupProgressBar::setProgress(double progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == m_target) {
        return;
    }
    m_target = progress;
    m_animation->stop();
    // A hidden bar jumps straight to the new share, so it shows no stale animation when it
    // appears.
    if (!isVisible()) {
        m_drawn = progress;
        update();
        return;
    }
    // Because the animation starts from m_drawn, a change made mid-animation continues from where
    // the bar is now.
    m_animation->setStartValue(m_drawn);
    m_animation->setEndValue(progress);
    m_animation->start();
}

void SetupProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), BXColor::fillTertiary().resolved(false));
    // The filled width is the drawn share times the width: 0.5 on a 560 wide bar fills 280 px.
    painter.fillRect(QRectF(0, 0, m_drawn * width(), height()), BXColor::accentYellow().resolved(false));
}

} // namespace brevilox
