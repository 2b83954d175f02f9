/*
 * A QObject helper that owns a looping animation for its owner widget, and a static painter for
 * eight spokes. While running, the animation sweeps the phase from 0 to 8 every 800 ms and asks
 * the owner to repaint. The owner's paint code reads phase() and passes it to paint(). Stopping
 * discards the animation, so phase() is 0 again.
 */
#include "design/BXSpinner.h"

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace brevilox {

BXSpinner::BXSpinner(QWidget *owner) : QObject(owner), m_owner(owner) {}

void BXSpinner::setRunning(bool running)
{
    if (running && !m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(8.0);
        m_animation->setDuration(800);
        // A loop count of -1 repeats until setRunning(false).
        m_animation->setLoopCount(-1);
        connect(m_animation, &QVariantAnimation::valueChanged, m_owner, [owner = m_owner] { owner->update(); });
        m_animation->start();
    } else if (!running && m_animation) {
        m_animation->stop();
        m_animation->deleteLater();
        // Cleared at once, so isRunning() is false before the object is actually deleted.
        m_animation = nullptr;
    }
}

qreal BXSpinner::phase() const
{
    return m_animation ? m_animation->currentValue().toReal() : 0.0;
}

void BXSpinner::paint(QPainter &painter, const QRectF &rect, const QColor &color, qreal phase)
{
    constexpr int spokes = 8;
    const QPointF centre = rect.center();
    // The 1 px margin keeps the 1.6 px round caps inside the rect.
    const qreal outer = std::min(rect.width(), rect.height()) / 2 - 1;
    const qreal inner = outer * 0.45;
    painter.save();
    for (int i = 0; i < spokes; ++i) {
        const qreal angle = 2 * M_PI * i / spokes;
        // Adding `spokes` keeps fmod's argument positive. At phase 3, spoke 3 has age 0 (full
        // alpha), spoke 2 has age 1/8, and spoke 4 has age 7/8, giving alpha about 0.34.
        const qreal age = std::fmod(phase - i + spokes, spokes) / spokes; // 0 = newest
        QColor spoke = color;
        spoke.setAlphaF(float(color.alphaF() * (1.0 - 0.75 * age)));
        painter.setPen(QPen(spoke, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Angle 0 points straight up, and spokes run clockwise on the y-down screen.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + direction * inner, centre + direction * outer);
    }
    painter.restore();
}

} // namespace brevilox
