#pragma once

#include <QWidget>

namespace brevilox {

// A widget that announces the pointer entering and leaving it through `hoverChanged` (true on
// enter, false on leave). The floating icon's host and the panel's
// content build on it, since what they do depends on where the pointer is.
//
// Qt delivers enter and leave events from the window system's crossing events, which X11 sends to
// any window under the pointer: they arrive whether or not our window has focus and whether or not
// our application is active, so no extra tracking set-up is needed.
class HoverContainerView : public QWidget {
    Q_OBJECT
public:
    explicit HoverContainerView(const QRect &frame = {}, QWidget *parent = nullptr);

signals:
    void hoverChanged(bool entered);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

} // namespace brevilox
