#pragma once

#include <QObject>

class QColor;
class QPainter;
class QRectF;
class QVariantAnimation;
class QWidget;

namespace brevilox {

// The busy indicator of the design system's buttons: eight spokes, the brightest one turning once
// every 0.8 s. It animates only while running and repaints its owner on every step.
class BXSpinner final : public QObject {
    Q_OBJECT
public:
    explicit BXSpinner(QWidget *owner);

    // Starts or stops the animation (a hidden owner should stop it: nothing would be seen).
    void setRunning(bool running);
    bool isRunning() const { return m_animation != nullptr; }
    // Where the brightest spoke stands, 0 to 8.
    qreal phase() const;

    // Draws the spokes in `rect`'s largest centred square; `color`'s own alpha scales every spoke.
    static void paint(QPainter &painter, const QRectF &rect, const QColor &color, qreal phase);

private:
    QWidget *m_owner;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace brevilox
