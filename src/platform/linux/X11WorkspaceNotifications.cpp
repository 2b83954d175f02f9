#include "platform/linux/X11WorkspaceNotifications.h"

#include "platform/linux/X11WindowInfo.h"
#include "platform/linux/XcbReply.h"

namespace brevilox {

X11WorkspaceNotifications::X11WorkspaceNotifications(X11EventSource &source, QObject *parent)
    : WorkspaceNotifications(parent), m_source(source)
{
    if (!m_source.isValid()) {
        return;
    }
    xcb_connection_t *c = m_source.connection();
    m_activeWindowAtom = internAtom(c, "_NET_ACTIVE_WINDOW");
    m_currentDesktopAtom = internAtom(c, "_NET_CURRENT_DESKTOP");
    m_activeWindow = X11WindowInfo::activeWindow(c, m_source.root());
    m_activePid = m_activeWindow ? X11WindowInfo::pidOfWindow(c, *m_activeWindow) : std::nullopt;
    m_desktop = X11WindowInfo::currentDesktop(c, m_source.root());
    m_source.selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE);
    m_listener = m_source.addListener([this](xcb_generic_event_t *event) { onEvent(event); });
}

X11WorkspaceNotifications::~X11WorkspaceNotifications()
{
    if (m_listener != 0) {
        m_source.removeListener(m_listener);
    }
}

void X11WorkspaceNotifications::onEvent(xcb_generic_event_t *event)
{
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
        return;
    }
    const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
    if (notify->window != m_source.root()) {
        return;
    }
    xcb_connection_t *c = m_source.connection();
    if (notify->atom == m_activeWindowAtom) {
        const auto window = X11WindowInfo::activeWindow(c, m_source.root());
        const auto pid = window ? X11WindowInfo::pidOfWindow(c, *window) : std::nullopt;
        // The same id can name a new window: the server reuses the ids of clients that are gone, and
        // the window manager may leave a destroyed window as the active one until the next.
        if (window == m_activeWindow && pid == m_activePid) {
            return;
        }
        m_activeWindow = window;
        // Another window of the same process is no application switch; an unknown owner counts as one.
        if (!window || !pid || pid != m_activePid) {
            m_activePid = pid;
            if (window) {
                emit applicationActivated();
            }
        }
    } else if (notify->atom == m_currentDesktopAtom) {
        const auto desktop = X11WindowInfo::currentDesktop(c, m_source.root());
        if (desktop != m_desktop) {
            m_desktop = desktop;
            emit activeSpaceChanged();
        }
    }
}

} // namespace brevilox
