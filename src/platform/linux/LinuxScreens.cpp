/*
 * Reports the displays as Qt sees them, primary first and the rest in Qt's order, each with its
 * full and available geometry, and the pointer's position from QCursor.
 */
#include "platform/linux/LinuxScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace brevilox {

QList<ScreenInfo> LinuxScreens::screens()
{
    QList<ScreenInfo> result;
    QScreen *primary = QGuiApplication::primaryScreen();
    // primaryScreen can be null when no screen exists; the list then holds only the other screens.
    if (primary) {
        result.append(ScreenInfo{QRectF(primary->geometry()), QRectF(primary->availableGeometry())});
    }
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary) {
            result.append(ScreenInfo{QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
        }
    }
    return result;
}

QPointF LinuxScreens::pointerLocation() { return QPointF(QCursor::pos()); }

} // namespace brevilox
