#include "capture/FloatingIconView.h"

#include "capture/LogoView.h"
#include "design/BXColor.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

namespace brevilox {

namespace {

// The standard ease-out timing curve: a cubic Bézier through (0.58, 1).
QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

FloatingIconView::FloatingIconView(FloatingIconState &state, QWidget *parent)
    : QWidget(parent), m_state(&state), m_animation(new QVariantAnimation(this))
{
    setFixedSize(static_cast<int>(kSide), static_cast<int>(kSide));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_scale = state.isHovering() ? kHoverScale : 1.0;

    m_animation->setDuration(static_cast<int>(kScaleDuration.count()));
    m_animation->setEasingCurve(easeOut());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toReal();
        update();
        emit scaleChanged();
    });
    connect(&state, &FloatingIconState::isHoveringChanged, this,
            [this](bool hovering) { animateTo(hovering ? kHoverScale : 1.0); });
}

qreal FloatingIconView::targetScale() const
{
    return m_state && m_state->isHovering() ? kHoverScale : 1.0;
}

void FloatingIconView::animateTo(qreal scale)
{
    m_animation->stop();
    m_animation->setStartValue(m_scale);
    m_animation->setEndValue(scale);
    m_animation->start();
}

void FloatingIconView::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(m_scale, m_scale);

    const qreal radius = kDiscDiameter / 2;
    const QRectF disc(-radius, -radius, kDiscDiameter, kDiscDiameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(disc);

    LogoView::draw(painter, QPointF(-kLogoSize / 2, -kLogoSize / 2), kLogoSize);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(BXColor::fillTertiary().light(), 1.0));
    painter.drawEllipse(disc);
}

} // namespace brevilox
