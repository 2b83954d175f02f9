#pragma once

#include "platform/WorkspaceNotifications.h"
#include "platform/linux/X11EventSource.h"

#include <optional>

namespace brevilox {

// Application switches and desktop switches, from the window manager's root-window properties:
// _NET_ACTIVE_WINDOW moving to a window of another process, and _NET_CURRENT_DESKTOP changing.
class X11WorkspaceNotifications final : public WorkspaceNotifications {
    Q_OBJECT
public:
    explicit X11WorkspaceNotifications(X11EventSource &source, QObject *parent = nullptr);
    ~X11WorkspaceNotifications() override;

private:
    void onEvent(xcb_generic_event_t *event);

    X11EventSource &m_source;
    quint64 m_listener = 0;
    xcb_atom_t m_activeWindowAtom = XCB_ATOM_NONE;
    xcb_atom_t m_currentDesktopAtom = XCB_ATOM_NONE;
    std::optional<qint32> m_activePid;
    std::optional<xcb_window_t> m_activeWindow;
    std::optional<quint32> m_desktop;
};

} // namespace brevilox
