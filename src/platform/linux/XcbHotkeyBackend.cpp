#include "platform/linux/XcbHotkeyBackend.h"

#include "platform/linux/QtX11Connection.h"
#include "platform/linux/X11KeyMap.h"
#include "platform/linux/XcbReply.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <X11/keysym.h>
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

#include <cstdlib>
#include <memory>

namespace brevilox {
namespace {

constexpr uint16_t kLockMask = XCB_MOD_MASK_LOCK;
// The modifiers a chord is made of; other state bits (locks, mouse buttons, level shifts) are not
// part of it.
constexpr uint16_t kChordMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// Every keycode whose first keysym is `keysym` (a layout may put a key on several).
QList<xcb_keycode_t> keycodesForKeysym(xcb_connection_t *c, quint32 keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    const uint8_t first = setup->min_keycode;
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    XcbReply<xcb_get_keyboard_mapping_reply_t> reply(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, count), nullptr));
    QList<xcb_keycode_t> codes;
    if (!reply || reply->keysyms_per_keycode == 0) {
        return codes;
    }
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(reply.get());
    for (int i = 0; i < length; i += reply->keysyms_per_keycode) {
        if (syms[i] == keysym) {
            codes << xcb_keycode_t(first + i / reply->keysyms_per_keycode);
        }
    }
    return codes;
}

// The modifier bit Num Lock is bound to (usually Mod2).
uint16_t numLockMask(xcb_connection_t *c)
{
    const QList<xcb_keycode_t> numLock = keycodesForKeysym(c, XK_Num_Lock);
    XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (!mapping || numLock.isEmpty()) {
        return 0;
    }
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            if (numLock.contains(codes[modifier * perModifier + i])) {
                return uint16_t(1u << modifier);
            }
        }
    }
    return 0;
}

} // namespace

XcbHotkeyBackend::XcbHotkeyBackend(QObject *parent) : HotkeyBackend(parent)
{
    m_connection = QtX11Connection::connection();
    m_root = QtX11Connection::root();
    if (m_connection) {
        if (const xcb_query_extension_reply_t *xkb = xcb_get_extension_data(m_connection, &xcb_xkb_id);
            xkb && xkb->present) {
            m_xkbEventBase = xkb->first_event; // Qt selects the keyboard's map notifications there
        }
        m_numLockMask = numLockMask(m_connection);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XcbHotkeyBackend::~XcbHotkeyBackend()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
    for (auto &[ref, hotkey] : m_hotkeys) {
        ungrab(hotkey);
    }
    if (m_connection) {
        xcb_flush(m_connection);
    }
}

uint16_t XcbHotkeyBackend::lockMasks() const { return kLockMask | m_numLockMask; }

bool XcbHotkeyBackend::grab(Hotkey &hotkey)
{
    hotkey.keycodes.clear();
    if (!m_connection) {
        return false;
    }
    const QList<xcb_keycode_t> codes = keycodesForKeysym(m_connection, hotkey.keysym);
    if (codes.isEmpty()) {
        return false;
    }
    const uint16_t variants[] = {0, kLockMask, m_numLockMask, uint16_t(kLockMask | m_numLockMask)};
    QList<xcb_void_cookie_t> cookies;
    for (xcb_keycode_t code : codes) {
        for (uint16_t variant : variants) {
            // Not owner-events: the press reaches the root window even while one of our own
            // windows has the focus, so it is never taken as typing there.
            cookies << xcb_grab_key_checked(m_connection, 0, m_root, uint16_t(hotkey.state | variant), code,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        }
    }
    bool refused = false;
    for (const xcb_void_cookie_t &cookie : cookies) {
        // BadAccess: another client holds the chord.
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            refused = true;
            free(error);
        }
    }
    if (refused) {
        hotkey.keycodes = codes;
        ungrab(hotkey); // our own grabs only: another client's stay untouched
        return false;
    }
    hotkey.keycodes = codes;
    return true;
}

void XcbHotkeyBackend::ungrab(Hotkey &hotkey)
{
    if (!m_connection) {
        return;
    }
    const uint16_t variants[] = {0, kLockMask, m_numLockMask, uint16_t(kLockMask | m_numLockMask)};
    for (xcb_keycode_t code : hotkey.keycodes) {
        for (uint16_t variant : variants) {
            xcb_ungrab_key(m_connection, code, m_root, uint16_t(hotkey.state | variant));
        }
    }
    // A round trip: once this returns, the chord is free for other clients.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    hotkey.keycodes.clear();
}

std::optional<HotkeyBackend::HotkeyRef> XcbHotkeyBackend::registerHotkey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const std::optional<quint32> keysym = X11KeyMap::keysymForKey(key);
    if (!keysym) {
        return std::nullopt;
    }
    Hotkey hotkey;
    hotkey.keysym = *keysym;
    hotkey.state = uint16_t(X11KeyMap::stateForModifiers(modifiers));
    if (!grab(hotkey)) {
        return std::nullopt;
    }
    const HotkeyRef ref = m_nextRef++;
    m_hotkeys.emplace(ref, std::move(hotkey));
    return ref;
}

void XcbHotkeyBackend::unregisterHotkey(HotkeyRef ref)
{
    const auto it = m_hotkeys.find(ref);
    if (it == m_hotkeys.end()) {
        return;
    }
    Hotkey removed = std::move(it->second);
    m_hotkeys.erase(it);
    ungrab(removed);
    // A grab is per chord, not per registration: another registration of the same chord keeps it.
    for (auto &[other, hotkey] : m_hotkeys) {
        if (hotkey.keysym == removed.keysym && hotkey.state == removed.state) {
            grab(hotkey);
        }
    }
}

void XcbHotkeyBackend::regrabAll()
{
    m_regrabQueued = false;
    if (!m_connection) {
        return;
    }
    for (auto &[ref, hotkey] : m_hotkeys) {
        ungrab(hotkey); // with the old Num Lock bit
    }
    m_numLockMask = numLockMask(m_connection);
    for (auto &[ref, hotkey] : m_hotkeys) {
        grab(hotkey); // a chord refused now stays ungrabbed until the next change
    }
}

bool XcbHotkeyBackend::isNewPress(xcb_keycode_t keycode, xcb_timestamp_t time)
{
    const auto it = m_keys.find(keycode);
    if (it == m_keys.end()) {
        m_keys[keycode] = KeyState{true, time};
        return true;
    }
    KeyState &key = it->second;
    // Unsigned: the server's millisecond clock wraps.
    const xcb_timestamp_t gap = time - key.lastEvent;
    const bool repeat = gap < repeatGapMs && (key.held || gap == 0);
    key.held = true;
    key.lastEvent = time;
    return !repeat;
}

void XcbHotkeyBackend::noteRelease(xcb_keycode_t keycode, xcb_timestamp_t time)
{
    KeyState &key = m_keys[keycode];
    key.held = false;
    key.lastEvent = time;
}

void XcbHotkeyBackend::firePress()
{
    emit pressed();
}

bool XcbHotkeyBackend::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto *event = static_cast<xcb_generic_event_t *>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_KEY_PRESS) {
        const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
        if (press->event != m_root) {
            return false;
        }
        const uint16_t state = press->state & kChordMask & uint16_t(~lockMasks());
        for (const auto &[ref, hotkey] : m_hotkeys) {
            if (hotkey.state == state && hotkey.keycodes.contains(press->detail)) {
                if (isNewPress(press->detail, press->time)) {
                    QMetaObject::invokeMethod(this, &XcbHotkeyBackend::firePress, Qt::QueuedConnection);
                }
                return true;
            }
        }
        return false;
    }
    if (type == XCB_KEY_RELEASE) {
        // The grab activated by the press sends the key's release to the root window too; the
        // modifiers may already be up by then, so any release of a key seen pressed counts.
        const auto *release = reinterpret_cast<const xcb_key_release_event_t *>(event);
        if (release->event != m_root || !m_keys.count(release->detail)) {
            return false;
        }
        noteRelease(release->detail, release->time);
        return true;
    }
    const bool mappingChanged =
        (type == XCB_MAPPING_NOTIFY &&
         reinterpret_cast<const xcb_mapping_notify_event_t *>(event)->request != XCB_MAPPING_POINTER) ||
        (m_xkbEventBase != 0 && type == m_xkbEventBase &&
         (event->pad0 == XCB_XKB_NEW_KEYBOARD_NOTIFY || event->pad0 == XCB_XKB_MAP_NOTIFY));
    if (mappingChanged && !m_regrabQueued) {
        // One change sends several notifications: grab again once they have all arrived.
        m_regrabQueued = true;
        QMetaObject::invokeMethod(this, &XcbHotkeyBackend::regrabAll, Qt::QueuedConnection);
    }
    return false;
}

} // namespace brevilox
