#pragma once

#include "capture/FloatingIconState.h"

#include <QPointer>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

namespace brevilox {

// The floating icon's drawing, 32 × 32: the 16 px logo on a white 24 px disc ringed by a
// 1 px line in the light tertiary fill, grown by 1.12 around its centre while the state says
// the pointer hovers (eased out over 0.12 s). Always drawn in the light scheme.
class FloatingIconView final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kSide = 32.0;
    static constexpr qreal kDiscDiameter = 24.0;
    static constexpr qreal kLogoSize = 16.0;
    static constexpr qreal kHoverScale = 1.12;
    static constexpr std::chrono::milliseconds kScaleDuration{120};

    // `state` must outlive the view or be destroyed with it.
    explicit FloatingIconView(FloatingIconState &state, QWidget *parent = nullptr);

    // The scale drawn now (between 1.0 and kHoverScale while animating).
    qreal currentScale() const { return m_scale; }
    // Where the scale is heading.
    qreal targetScale() const;

signals:
    // The drawn scale changed (the hover animation).
    void scaleChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void animateTo(qreal scale);

    QPointer<FloatingIconState> m_state;
    QVariantAnimation *m_animation;
    qreal m_scale = 1.0;
};

} // namespace brevilox
