#pragma once

#include "platform/CompositorWatch.h"

#include <xcb/xcb.h>

namespace brevilox {

class X11EventSource;

// A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs (as EWMH requires).
// The owner is read once, then XFixes reports every change of owner (set,
// owner window destroyed, owner client gone) on our own X connection. Without XFixes the state read
// at the start is kept.
class X11CompositorWatch final : public CompositorWatch {
    Q_OBJECT
public:
    // `source` must outlive the watch; `screen` is the X screen number ($DISPLAY's when -1).
    explicit X11CompositorWatch(X11EventSource &source, int screen = -1);
    ~X11CompositorWatch() override;

    bool isCompositing() const override { return m_compositing; }

private:
    void handle(xcb_generic_event_t *event);
    void setCompositing(bool compositing);

    X11EventSource &m_source;
    quint64 m_listener = 0;
    xcb_atom_t m_selection = XCB_NONE;
    int m_xfixesEvent = -1; // the XFixes selection-notify event code, when XFixes is there
    bool m_compositing = false;
};

} // namespace brevilox
