#include "platform/linux/X11CompositorWatch.h"

#include "base/LogCategories.h"
#include "platform/linux/X11EventSource.h"
#include "platform/linux/XcbReply.h"

#include <xcb/xfixes.h>

#include <cstdlib>

namespace brevilox {
namespace {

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

X11CompositorWatch::X11CompositorWatch(X11EventSource &source, int screen) : m_source(source)
{
    if (!source.isValid()) {
        return;
    }
    xcb_connection_t *connection = source.connection();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen >= 0 ? screen : displayScreen());
    m_selection = source.atom(name.constData());
    if (m_selection == XCB_NONE) {
        return;
    }

    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // The version must be asked for before any other XFixes request.
        XcbReply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
        if (version) {
            m_xfixesEvent = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
            xcb_xfixes_select_selection_input(connection, source.root(), m_selection,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
            m_listener = source.addListener([this](xcb_generic_event_t *event) { handle(event); });
        }
    }
    if (m_xfixesEvent < 0) {
        qCWarning(lcPlatform) << "no XFixes: a compositor that starts or stops later is not followed";
    }
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_selection), nullptr));
    m_compositing = owner && owner->owner != XCB_NONE;
    xcb_flush(connection);
}

X11CompositorWatch::~X11CompositorWatch()
{
    if (m_listener) {
        m_source.removeListener(m_listener);
    }
}

void X11CompositorWatch::handle(xcb_generic_event_t *event)
{
    if ((event->response_type & 0x7F) != m_xfixesEvent) {
        return;
    }
    const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
    if (notify->selection != m_selection) {
        return;
    }
    setCompositing(notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_NONE);
}

void X11CompositorWatch::setCompositing(bool compositing)
{
    if (compositing == m_compositing) {
        return;
    }
    m_compositing = compositing;
    qCInfo(lcPlatform) << "compositing manager" << (compositing ? "started" : "stopped");
    emit compositingChanged(compositing);
}

} // namespace brevilox
