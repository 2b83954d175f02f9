#pragma once

typedef struct _GMainContext GMainContext;

namespace brevilox {

// Keeps every D-Bus connection libatspi opens on the AT-SPI thread's main context.
//
// libatspi talks to most toolkits' applications (GTK, Firefox, Chromium: everything bridged
// through ATK) over a private peer-to-peer connection per application, which it opens when it
// first meets the application and hooks to GLib's global default context, whatever context it was
// given with atspi_set_main_context() (that call moves only the connections that exist by then).
// The default context belongs to the UI thread, which Qt iterates. The UI thread then reads and
// dispatches the replies meant for the AT-SPI thread, whose blocking call sits in poll() on a
// socket already drained and gives up only at its time-out: capture stalled in steps of the
// time-out, and libatspi's handlers ran on two threads at once.
//
// libatspi hooks every connection through its exported atspi_dbus_connection_setup_with_g_main(),
// called through the PLT; this process defines that function itself and forwards to libatspi's
// with the default context replaced by ours, for calls made on the AT-SPI thread only. Qt's own
// bridge for our windows does not go through libatspi; a GTK bridge in this process (Qt's GTK
// platform theme loads GTK) calls from the UI thread and stays on the default context.
class AtspiMainContext {
public:
    // From now on, connections libatspi would hook to the default context while on the thread whose
    // thread-default context is `context` go to `context`.
    static void route(GMainContext *context);
    // Whether libatspi's calls reach this process's definition (the executable must export it;
    // the platform library's link options do so).
    static bool isRouting();
};

} // namespace brevilox
