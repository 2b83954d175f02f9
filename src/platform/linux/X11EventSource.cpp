#include "platform/linux/X11EventSource.h"

#include "platform/linux/XcbReply.h"

#include <QAbstractEventDispatcher>

#include <xcb/xinput.h>
// xkb.h names a struct member "explicit", a C++ keyword: renamed while the header is read.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace brevilox {

X11EventSource::X11EventSource(QObject *parent) : QObject(parent)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    m_root = screens.data->root;
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11EventSource::dispatch);
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &X11EventSource::dispatchQueued);
    }
    loadKeymap();
}

X11EventSource::~X11EventSource()
{
    m_notifier.reset();
    if (m_keymap) {
        xkb_keymap_unref(m_keymap);
    }
    if (m_xkbContext) {
        xkb_context_unref(m_xkbContext);
    }
    if (m_connection) {
        xcb_disconnect(m_connection);
    }
}

quint64 X11EventSource::addListener(Listener listener)
{
    const quint64 id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void X11EventSource::removeListener(quint64 id) { m_listeners.erase(id); }

void X11EventSource::selectRootEvents(uint32_t mask)
{
    if (!m_connection || (m_rootMask & mask) == mask) {
        return;
    }
    m_rootMask |= mask;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &m_rootMask);
    xcb_flush(m_connection);
}

xcb_atom_t X11EventSource::atom(const char *name)
{
    return internAtom(m_connection, name);
}

std::optional<uint8_t> X11EventSource::xinputOpcode()
{
    if (m_xinputOpcode) {
        return *m_xinputOpcode;
    }
    m_xinputOpcode = std::optional<uint8_t>();
    if (!m_connection) {
        return std::nullopt;
    }
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &xcb_input_id);
    if (!extension || !extension->present) {
        return std::nullopt;
    }
    const XcbReply<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(
        m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr));
    const bool recent = version && (version->major_version > 2 ||
                                    (version->major_version == 2 && version->minor_version >= 2));
    if (recent) {
        m_xinputOpcode = std::optional<uint8_t>(extension->major_opcode);
    }
    return *m_xinputOpcode;
}

void X11EventSource::loadKeymap()
{
    uint16_t major = 0;
    uint16_t minor = 0;
    uint8_t eventBase = 0;
    uint8_t errorBase = 0;
    if (!xkb_x11_setup_xkb_extension(m_connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &eventBase, &errorBase)) {
        return;
    }
    m_xkbEventBase = eventBase;
    if (!m_xkbContext) {
        m_xkbContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    }
    const int32_t device = xkb_x11_get_core_keyboard_device_id(m_connection);
    if (!m_xkbContext || device < 0) {
        return;
    }
    xkb_keymap *keymap = xkb_x11_keymap_new_from_device(m_xkbContext, m_connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap) {
        if (m_keymap) {
            xkb_keymap_unref(m_keymap);
        }
        m_keymap = keymap;
    }
    // Follow layout changes.
    const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    xcb_xkb_select_events(m_connection, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, 0xff, 0xff, nullptr);
    xcb_flush(m_connection);
}

quint32 X11EventSource::baseKeysym(uint8_t keycode)
{
    if (!m_keymap) {
        return 0;
    }
    const xkb_keysym_t *syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(m_keymap, keycode, 0, 0, &syms);
    return count > 0 ? syms[0] : 0;
}

void X11EventSource::followModifierState(bool on)
{
    m_modifierFollowers = std::max(0, m_modifierFollowers + (on ? 1 : -1));
    const bool follow = m_modifierFollowers > 0;
    if (!m_connection || m_xkbEventBase == 0 || follow == m_modifierState.has_value()) {
        return;
    }
    // Only changes of the effective modifiers: not the pointer buttons or the group.
    xcb_xkb_select_events_details_t details{};
    details.affectState = XCB_XKB_STATE_PART_MODIFIER_STATE;
    details.stateDetails = follow ? XCB_XKB_STATE_PART_MODIFIER_STATE : 0;
    xcb_xkb_select_events_aux(m_connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_STATE_NOTIFY, 0, 0, 0, 0,
                              &details);
    if (!follow) {
        m_modifierState.reset();
        xcb_flush(m_connection);
        return;
    }
    // The state as of the selection: every change after it arrives as a notification.
    const XcbReply<xcb_xkb_get_state_reply_t> state(
        xcb_xkb_get_state_reply(m_connection, xcb_xkb_get_state(m_connection, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    m_modifierState = state ? quint32(state->mods) : 0u;
}

std::optional<quint32> X11EventSource::modifierState() const { return m_modifierState; }

void X11EventSource::dispatch()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        deliver(event);
    }
    if (xcb_connection_has_error(m_connection)) {
        m_notifier->setEnabled(false);
    }
}

void X11EventSource::dispatchQueued()
{
    // A synchronous request made outside dispatch() may have read events from the socket into
    // xcb's queue, where the socket notifier never sees them: hand them out before the loop sleeps.
    while (xcb_generic_event_t *event = xcb_poll_for_queued_event(m_connection)) {
        deliver(event);
    }
}

void X11EventSource::deliver(xcb_generic_event_t *event)
{
    const XcbReply<xcb_generic_event_t> owned(event);
    const uint8_t type = event->response_type & 0x7f;
    if (m_xkbEventBase != 0 && type == m_xkbEventBase) {
        // All XKB events share one code; the kind is the second byte.
        const uint8_t kind = reinterpret_cast<const xcb_xkb_state_notify_event_t *>(event)->xkbType;
        if (kind == XCB_XKB_STATE_NOTIFY) {
            const quint32 mods = reinterpret_cast<const xcb_xkb_state_notify_event_t *>(event)->mods;
            if (m_modifierState && *m_modifierState != mods) {
                m_modifierState = mods;
                emit modifierStateChanged();
            }
            return; // nobody else listens for it
        }
        loadKeymap();
    }
    // Listeners may remove themselves (or others) while being called.
    const auto listeners = m_listeners;
    for (const auto &[id, listener] : listeners) {
        if (m_listeners.count(id)) {
            listener(event);
        }
    }
}

} // namespace brevilox
