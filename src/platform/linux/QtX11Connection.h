#pragma once

#include <xcb/xcb.h>

namespace brevilox {

// Qt's own connection to the X server (the one its windows and clipboard live on). Synchronous
// requests are safe on it from the UI thread: Qt reads its events on a thread of its own, so none
// is left stranded in the connection's queue. Null (and root 0) without an X11 platform, e.g.
// offscreen.
class QtX11Connection {
public:
    static xcb_connection_t *connection();
    static xcb_window_t root();
};

} // namespace brevilox
