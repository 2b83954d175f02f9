/*
 * Tracks whether any client owns the selection named by the prefix and a screen number, and
 * signals each time that flips. The constructor interns that name, asks XFixes for owner events on
 * the root window, hooks handle() into the event source's listeners, and then reads the current
 * owner once. handle() picks out selection-notify events for that one atom and emits only when the
 * owned state differs from the last one seen.
 */
#include "platform/linux/X11SelectionOwnerWatch.h"

#include "platform/linux/X11EventSource.h"
#include "platform/linux/XcbReply.h"

#include <xcb/xfixes.h>

#include <cstdlib>

namespace brevilox {
namespace {

// The screen number from $DISPLAY: ":0.1" gives 1, and a display string that fails to parse gives
// 0. xcb allocates the host name with malloc, so it is freed here.
int displayScreen()
{
    int screen = 0;
    char *host = nullptr;
    int display = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen)) {
        screen = 0;
    }
    std::free(host);
    return screen;
}

} // namespace

X11SelectionOwnerWatch::X11SelectionOwnerWatch(X11EventSource &source, const QByteArray &prefix, int screen,
                                               QObject *parent)
    : QObject(parent), m_source(source)
{
    if (!source.isValid()) {
        return;
    }
    xcb_connection_t *connection = source.connection();
    // A prefix P with screen 2 gives the selection name P2.
    const QByteArray name = prefix + QByteArray::number(screen >= 0 ? screen : displayScreen());
    m_selection = source.atom(name.constData());
    if (m_selection == XCB_NONE) {
        return;
    }
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // The version must be asked for before any other XFixes request (another watch on this
        // connection may have asked already; asking again is harmless).
        XcbReply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
        if (version) {
            // Extension event codes are offset by a base the server assigns, so the notify code is
            // that base plus the selection-notify index, which handle() compares against.
            m_xfixesEvent = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
            xcb_xfixes_select_selection_input(connection, source.root(), m_selection,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
            m_listener = source.addListener([this](xcb_generic_event_t *event) { handle(event); });
        }
    }
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_selection), nullptr));
    m_owned = owner && owner->owner != XCB_NONE;
    xcb_flush(connection);
}

X11SelectionOwnerWatch::~X11SelectionOwnerWatch()
{
    if (m_listener) {
        m_source.removeListener(m_listener);
    }
}

void X11SelectionOwnerWatch::handle(xcb_generic_event_t *event)
{
    // The high bit marks events delivered by SendEvent, and masking it lets such copies match too.
    if ((event->response_type & 0x7F) != m_xfixesEvent) {
        return;
    }
    const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
    if (notify->selection != m_selection) {
        return;
    }
    const bool owned = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_NONE;
    if (owned == m_owned) {
        return;
    }
    m_owned = owned;
    emit ownedChanged(owned);
}

} // namespace brevilox
