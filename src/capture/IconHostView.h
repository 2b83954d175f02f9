#pragma once

#include "capture/HoverContainerView.h"

namespace brevilox {

// The floating icon's content: reports hover like its base and emits `clicked` on a left-button
// press. It takes every press inside it for itself (its children never see the mouse) and acts on
// the first one, although its window never takes focus. Assistive technologies see it as a
// button named by its accessible name.
class IconHostView final : public HoverContainerView {
    Q_OBJECT
public:
    explicit IconHostView(const QRect &frame = {}, QWidget *parent = nullptr);

signals:
    void clicked();
    // The pointer moved over the view (mouse tracking is on).
    void pointerMoved();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void childEvent(QChildEvent *event) override;
};

} // namespace brevilox
