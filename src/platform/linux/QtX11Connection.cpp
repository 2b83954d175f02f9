/*
 * Reaches Qt's X11 connection and root window through QGuiApplication's native interface, giving
 * null or 0 when there is no application or it is not on X11.
 */
#include "platform/linux/QtX11Connection.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

namespace brevilox {

xcb_connection_t *QtX11Connection::connection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t QtX11Connection::root()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    // The root is the Xlib display's default root window, cast to an xcb window id.
    return display ? xcb_window_t(DefaultRootWindow(display)) : xcb_window_t(0);
}

} // namespace brevilox
