#pragma once

#include <QString>

#include <xcb/xcb.h>

#include <optional>

namespace brevilox {

// Facts about other clients' windows, read from the X server.
class X11WindowInfo {
public:
    // The window the window manager calls active (_NET_ACTIVE_WINDOW); absent without one.
    static std::optional<xcb_window_t> activeWindow(xcb_connection_t *connection, xcb_window_t root);
    // The process that owns the window: the X-Resource extension's client pid (the server knows
    // it for local clients), else the window's own _NET_WM_PID claim; absent when neither is known.
    static std::optional<qint32> pidOfWindow(xcb_connection_t *connection, xcb_window_t window);
    // A readable name: WM_CLASS's class part, else _NET_WM_NAME.
    static QString applicationName(xcb_connection_t *connection, xcb_window_t window);
    // Whether the window and every window above it are mapped: only such a window can really hold
    // the focus, whatever _NET_ACTIVE_WINDOW still names.
    static bool isViewable(xcb_connection_t *connection, xcb_window_t window);
    // The current virtual desktop (_NET_CURRENT_DESKTOP).
    static std::optional<quint32> currentDesktop(xcb_connection_t *connection, xcb_window_t root);
};

} // namespace brevilox
