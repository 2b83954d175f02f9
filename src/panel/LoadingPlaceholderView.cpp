/*
 * Paints two placeholder bars, each with a band of light moving across it. A looping, eased
 * animation from 0 to 1 over kSweepMs feeds m_phase. It starts on show and stops on hide, so the
 * band moves only while the view is visible. barRect lays out the bars; paintEvent fills each bar,
 * then fills the same shape with a gradient centred at the phase. setPhase sets the phase
 * directly, clamped to 0..1.
 */
#include "panel/LoadingPlaceholderView.h"

#include "panel/PanelStyle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace brevilox {

LoadingPlaceholderView::LoadingPlaceholderView(QWidget *parent)
    : QWidget(parent), m_sweep(new QVariantAnimation(this))
{
    // Clicks pass through to whatever lies beneath; the placeholder never takes them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_sweep->setStartValue(0.0);
    m_sweep->setEndValue(1.0);
    m_sweep->setDuration(kSweepMs);
    // The sine easing slows the band at both ends of its sweep.
    m_sweep->setEasingCurve(QEasingCurve::InOutSine);
    m_sweep->setLoopCount(-1);
    connect(m_sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
    });
}

QRectF LoadingPlaceholderView::barRect(int index) const
{
    // The full width is never negative: a 400 px view gives 376 for the first bar and 255 for the
    // second; a 200 px view gives 176 for both.
    const qreal full = std::max<qreal>(0.0, QWidget::width() - 2 * kPadding);
    // The second bar's top is 12 + (10 + 8) = 30.
    const qreal top = kPadding + index * (kBarHeight + kSpacing);
    return QRectF(kPadding, top, index == 0 ? full : std::min(kShortBarWidth, full), kBarHeight);
}

void LoadingPlaceholderView::setPhase(qreal phase)
{
    // Clamped, so an out-of-range phase cannot push the band beyond its travel.
    m_phase = std::clamp(phase, 0.0, 1.0);
    update();
}

bool LoadingPlaceholderView::isSweeping() const
{
    return m_sweep->state() == QAbstractAnimation::Running;
}

void LoadingPlaceholderView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_sweep->start();
}

void LoadingPlaceholderView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_sweep->stop();
}

QSize LoadingPlaceholderView::sizeHint() const
{
    // 2 × 12 + 255 = 279 wide, and 2 × 12 + 2 × 10 + 8 = 52 high.
    return QSize(int(2 * kPadding + kShortBarWidth), int(2 * kPadding + 2 * kBarHeight + kSpacing));
}

void LoadingPlaceholderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor bar = panelColor(BXColor::fillTertiary());
    QColor light = QColor(255, 255, 255, 200);
    QColor clear = light;
    clear.setAlpha(0);
    for (int index = 0; index < 2; ++index) {
        const QRectF rect = barRect(index);
        QPainterPath shape;
        shape.addRoundedRect(rect, kCornerRadius, kCornerRadius);
        painter.fillPath(shape, bar);
        // The band is a third of the bar wide and travels from fully before to fully past it.
        const qreal band = std::max<qreal>(rect.width() / 3, 40.0);
        // At phase 0 the band's trailing edge sits on the bar's left edge; at phase 1 its leading
        // edge sits on the bar's right edge.
        const qreal centre = rect.left() - band / 2 + m_phase * (rect.width() + band);
        QLinearGradient gradient(centre - band / 2, 0, centre + band / 2, 0);
        gradient.setColorAt(0, clear);
        gradient.setColorAt(0.5, light);
        gradient.setColorAt(1, clear);
        // Filled through the bar's shape, so whatever part of the band lies outside the bar is not
        // drawn.
        painter.fillPath(shape, gradient);
    }
}

} // namespace brevilox
