/*
 * Reads single properties and extension answers about arbitrary windows, each through a blocking
 * round trip. Two helpers fetch either one 32-bit value or a byte string, and the public calls
 * build on them. Where both exist, a call prefers a fact the server reports and falls back to a
 * property the client set itself. A failed request, missing property or wrong format gives an
 * empty result rather than an error.
 */
#include "platform/linux/X11WindowInfo.h"

#include "platform/linux/XcbReply.h"

#include <xcb/res.h>

#include <QList>


namespace brevilox {
namespace {

// Asks for one 32-bit unit at offset 0. The value length is counted in bytes, so fewer than 4
// means no whole value came back.
std::optional<quint32> cardinalProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    return *static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
}

// Reads at most 1024 32-bit units, so strings longer than 4096 bytes are cut. Data that is not
// 8-bit is treated as absent.
QByteArray bytesProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->format != 8) {
        return {};
    }
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

} // namespace

std::optional<xcb_window_t> X11WindowInfo::activeWindow(xcb_connection_t *connection, xcb_window_t root)
{
    const auto window = cardinalProperty(connection, root, internAtom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (!window || *window == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return *window;
}

bool X11WindowInfo::isViewable(xcb_connection_t *connection, xcb_window_t window)
{
    XcbReply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    // A failed query counts as not viewable.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<qint32> X11WindowInfo::pidOfWindow(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_query_extension_reply_t *res = xcb_get_extension_data(connection, &xcb_res_id);
    if (res && res->present) {
        // Only the local pid mask is requested, for the client that created this window.
        xcb_res_client_id_spec_t query{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        XcbReply<xcb_res_query_client_ids_reply_t> reply(
            xcb_res_query_client_ids_reply(connection, xcb_res_query_client_ids(connection, 1, &query), nullptr));
        if (reply) {
            for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem > 0;
                 xcb_res_client_id_value_next(&it)) {
                // Only the pid was asked for, so every answer is one.
                if (xcb_res_client_id_value_value_length(it.data) >= 1) {
                    return qint32(*xcb_res_client_id_value_value(it.data));
                }
            }
        }
    }
    const auto claimed = cardinalProperty(connection, window, internAtom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
    // A claimed pid of zero is treated as no pid.
    if (claimed && *claimed > 0) {
        return qint32(*claimed);
    }
    return std::nullopt;
}

QString X11WindowInfo::applicationName(xcb_connection_t *connection, xcb_window_t window)
{
    // WM_CLASS holds "instance\0Class\0".
    const QList<QByteArray> parts = bytesProperty(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    // "xterm\0XTerm\0" splits into "xterm", "XTerm" and an empty tail, giving "XTerm". A lone
    // instance name or an empty class falls through to the window name.
    if (parts.size() >= 2 && !parts[1].isEmpty()) {
        return QString::fromLocal8Bit(parts[1]);
    }
    // Empty when _NET_WM_NAME is missing or is not 8-bit UTF8_STRING data.
    return QString::fromUtf8(
        bytesProperty(connection, window, internAtom(connection, "_NET_WM_NAME"), internAtom(connection, "UTF8_STRING")));
}

std::optional<quint32> X11WindowInfo::currentDesktop(xcb_connection_t *connection, xcb_window_t root)
{
    return cardinalProperty(connection, root, internAtom(connection, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
}

} // namespace brevilox
