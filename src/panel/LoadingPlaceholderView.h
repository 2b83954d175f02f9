#pragma once

#include <QWidget>

class QVariantAnimation;

namespace brevilox {

// What the result box shows while a run is in flight: two grey bars (the full width and 255
// px), each with a band of light sweeping across it, over and over, while the view is shown.
class LoadingPlaceholderView final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kPadding = 12.0;
    static constexpr qreal kSpacing = 8.0;
    static constexpr qreal kBarHeight = 10.0;
    static constexpr qreal kShortBarWidth = 255.0;
    static constexpr qreal kCornerRadius = 4.0;
    static constexpr int kSweepMs = 1500;

    explicit LoadingPlaceholderView(QWidget *parent = nullptr);

    // The bars' rectangles in the view.
    QRectF barRect(int index) const;
    // Where the band is in its sweep (0 = before the bar's leading edge, 1 = past its trailing edge).
    qreal phase() const { return m_phase; }
    void setPhase(qreal phase);
    bool isSweeping() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_phase = 0.0;
    QVariantAnimation *m_sweep;
};

} // namespace brevilox
