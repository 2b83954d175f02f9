#include "shell/lifecycle/WindowPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace brevilox {

void WindowPlacement::centreOnPointerScreen(QWidget &window)
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // The frame is not known before the first showing; the client size is close enough there.
    const QSize frame = window.frameGeometry().size().expandedTo(window.size());
    QRect target(QPoint(0, 0), frame);
    target.moveCenter(area.center());
    window.move(target.topLeft());
}

} // namespace brevilox
