/*
 * Runs a private system tray on its own X connection: start() connects, creates an
 * override-redirect strip at the root's top left corner, takes the tray selection for the default
 * screen, reads the owner back to confirm it holds it, and broadcasts MANAGER. It then hands the
 * connection's descriptor to a socket notifier, so dispatch() runs whenever X data arrives.
 * dispatch() turns dock requests into dock() calls and destroy notices into a repack of the
 * remaining icons. m_docked is the shared state: list order is slot order, and slot n sits at x =
 * n × kIconSize, the same rule iconCentre() uses.
 */
#include "XEmbedTrayManager.h"

#include <QPoint>
#include <QSocketNotifier>

#include <cstdlib>
#include <cstring>

namespace brevilox::test {
namespace {

// Message codes: kRequestDock is matched against data32[1] of incoming _NET_SYSTEM_TRAY_OPCODE
// messages, and kEmbeddedNotify is sent in data32[1] of the _XEMBED message.
constexpr uint32_t kRequestDock = 0;    // SYSTEM_TRAY_REQUEST_DOCK
constexpr uint32_t kEmbeddedNotify = 0; // XEMBED_EMBEDDED_NOTIFY
// Only sets the strip's width, 8 × 22 = 176 pixels.
constexpr int kSlots = 8;

} // namespace

XEmbedTrayManager::XEmbedTrayManager() = default;

XEmbedTrayManager::~XEmbedTrayManager()
{
    // The notifier watches the connection's file descriptor, so it goes first, before
    // xcb_disconnect closes that descriptor.
    m_notifier.reset();
    if (m_connection) {
        xcb_disconnect(m_connection); // the selection goes with the connection
    }
}

xcb_atom_t XEmbedTrayManager::atom(const char *name)
{
    // only_if_exists is 0, so the server creates the atom if it is missing; a failed request gives
    // a null reply, which becomes XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

bool XEmbedTrayManager::start()
{
    int screenNumber = 0;
    // A null display name means DISPLAY is used, and screenNumber receives its default screen; a
    // failed connection is still kept, so the destructor disconnects it.
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // The setup lists one root per screen in order, so stepping screenNumber times reaches the
    // default screen.
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    xcb_screen_t *screen = screens.data;
    m_root = screen->root;

    // The strip the icons sit in: a window no window manager places or covers.
    m_tray = xcb_generate_id(m_connection);
    // Values follow the mask's bit order: background pixel, then override-redirect 1 so no window
    // manager moves the strip, then substructure notify so DestroyNotify arrives for each
    // reparented icon.
    const uint32_t values[] = {screen->white_pixel, 1, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_tray, m_root, 0, 0, kIconSize * kSlots, kIconSize, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(m_connection, m_tray);

    // For screen 0 this gives _NET_SYSTEM_TRAY_S0.
    const QByteArray selectionName = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber);
    const xcb_atom_t selection = atom(selectionName.constData());
    m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
    m_xembed = atom("_XEMBED");
    xcb_set_selection_owner(m_connection, m_tray, selection, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr);
    const bool ours = owner && owner->owner == m_tray;
    std::free(owner);
    if (!ours) {
        return false;
    }

    // Clients that wait for a tray hear of it through this message on the root window.
    xcb_client_message_event_t manager{};
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = m_root;
    manager.type = atom("MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = m_tray;
    xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&manager));
    xcb_flush(m_connection);

    // From here the Qt event loop wakes dispatch() whenever the X socket is readable.
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &XEmbedTrayManager::dispatch);
    return true;
}

QPoint XEmbedTrayManager::iconCentre(int index) const
{
    // Strip and screen coordinates match because the strip sits at 0,0 on the root; index 2 gives
    // (2×22+11, 11) = (55, 11).
    return {index * kIconSize + kIconSize / 2, kIconSize / 2};
}

void XEmbedTrayManager::dispatch()
{
    // Drains every queued event, since one readable signal can cover several; the 0x7F mask clears
    // the bit set on SendEvent events.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY) {
            // An icon that goes leaves its place to the ones after it.
            const auto *destroyed = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
            // Windows never docked are ignored; after a removal each remaining icon moves to its
            // index, e.g. [A, B, C] losing B moves C from x 44 to x 22.
            if (m_docked.removeOne(destroyed->window)) {
                for (int slot = 0; slot < m_docked.size(); ++slot) {
                    const uint32_t x[] = {uint32_t(slot * kIconSize)};
                    xcb_configure_window(m_connection, m_docked[slot], XCB_CONFIG_WINDOW_X, x);
                }
                xcb_flush(m_connection);
            }
        } else if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (message->type == m_opcode && message->format == 32 && message->data.data32[1] == kRequestDock) {
                dock(message->data.data32[2]);
            }
        }
        std::free(event);
    }
}

void XEmbedTrayManager::dock(xcb_window_t window)
{
    // A client may ask again (it does when it hears of the tray after it asked): same place.
    int slot = int(m_docked.indexOf(window));
    if (slot < 0) {
        slot = int(m_docked.size());
    }
    // A window gone before we got to it (the client asked, then made a new one) is not docked.
    if (xcb_generic_error_t *error = xcb_request_check(
            m_connection, xcb_reparent_window_checked(m_connection, window, m_tray, int16_t(slot * kIconSize), 0))) {
        std::free(error);
        return;
    }
    // The list grows only after the reparent succeeded, so a failed reparent leaves no entry and
    // emits no signal.
    if (slot == m_docked.size()) {
        m_docked << window;
    }
    const uint32_t size[] = {kIconSize, kIconSize};
    xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    // The embedded client learns who embeds it, then is shown.
    xcb_client_message_event_t notify{};
    notify.response_type = XCB_CLIENT_MESSAGE;
    notify.format = 32;
    notify.window = window;
    notify.type = m_xembed;
    notify.data.data32[0] = XCB_CURRENT_TIME;
    notify.data.data32[1] = kEmbeddedNotify;
    // data32[3] names the embedder; every word not set here stays zero from the
    // value-initialisation.
    notify.data.data32[3] = m_tray;
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
    xcb_map_window(m_connection, window);
    xcb_flush(m_connection);
    // Emitted for repeat requests as well.
    emit dockRequested(window);
}

} // namespace brevilox::test
