#include "platform/linux/X11InputMonitor.h"

#include "platform/linux/X11KeyMap.h"
#include "platform/linux/XcbReply.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>
#include <QWindow>

#include <X11/keysym.h>
#include <xcb/xinput.h>

#include <cmath>
#include <cstdlib>

namespace brevilox {
namespace {

constexpr double kDoubleClickSlop = 4.0;
// Shift, Control, Mod1 (Alt) and Mod4 (Super): the modifiers of a chord. Caps Lock and Num Lock
// stay on for hours and would keep every release selected.
constexpr quint32 kChordModifiers = (1 << 0) | (1 << 2) | (1 << 3) | (1 << 6);
constexpr uint32_t kRawKeyRelease = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;

// Whether sequence number `a` comes before `b` (they wrap at 32 bits).
bool isBefore(uint32_t a, uint32_t b) { return int32_t(a - b) < 0; }

// The X state bit a modifier keysym holds down (0 for other keys).
quint32 stateBitOfKeysym(quint32 keysym)
{
    switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
        return 1 << 0;
    case XK_Control_L:
    case XK_Control_R:
        return 1 << 2;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
        return 1 << 3;
    case XK_Super_L:
    case XK_Super_R:
        return 1 << 6;
    default:
        return 0;
    }
}

} // namespace

X11InputMonitor::X11InputMonitor(X11EventSource &source, QObject *parent) : GlobalInputMonitor(parent), m_source(source)
{
    connect(&m_source, &X11EventSource::modifierStateChanged, this, [this] {
        if (m_releasesFollowModifiers) {
            updateSelection();
        }
    });
}

X11InputMonitor::~X11InputMonitor()
{
    if (m_listener != 0) {
        m_source.removeListener(m_listener);
    }
    m_monitors.clear();
    if (m_selected) {
        updateSelection();
    }
}

bool X11InputMonitor::ensureSelected()
{
    if (m_selected) {
        return true;
    }
    if (!m_source.isValid() || !m_source.xinputOpcode()) {
        return false;
    }
    struct {
        xcb_input_event_mask_t header;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
               XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    const xcb_void_cookie_t cookie =
        xcb_input_xi_select_events_checked(m_source.connection(), m_source.root(), 1, &mask.header);
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(m_source.connection(), cookie));
    if (error) {
        return false;
    }
    m_listener = m_source.addListener([this](xcb_generic_event_t *event) { onEvent(event); });
    m_selected = true;
    m_selectedEvents = mask.bits;
    m_releasesSelectedAt = cookie.sequence;
    return true;
}

// Selects the raw events the monitors' masks need and nothing else.
void X11InputMonitor::updateSelection()
{
    quint64 wanted = 0;
    for (const auto &[token, mask] : m_monitors) {
        wanted |= mask;
    }
    const bool follow = wanted != 0;
    if (follow != m_followingModifiers) {
        m_source.followModifierState(follow);
        m_followingModifiers = follow;
    }
    uint32_t bits = 0;
    if (wanted & keyDown) {
        bits |= XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS;
    }
    // Without XKB the modifiers are tracked from the keys' own presses and releases.
    const std::optional<quint32> modifiers = m_source.modifierState();
    m_releasesFollowModifiers = (wanted & keyUp) && modifiers;
    if (!m_releasesFollowModifiers) {
        m_owedReleases.clear();
        m_reportedReleases.clear();
    }
    if ((wanted & keyUp) || ((wanted & keyDown) && !modifiers)) {
        bits |= XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS;
        if (!m_releasesFollowModifiers || (*modifiers & kChordModifiers) || !m_owedReleases.empty()) {
            bits |= kRawKeyRelease;
        }
    }
    if (wanted & (leftMouseDown | rightMouseDown | otherMouseDown | scrollWheel)) {
        bits |= XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS;
    }
    if (wanted & leftMouseUp) {
        bits |= XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    }
    if (bits == m_selectedEvents || !m_source.isValid()) {
        return;
    }
    struct {
        xcb_input_event_mask_t header;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, bits};
    const xcb_void_cookie_t cookie = xcb_input_xi_select_events(m_source.connection(), m_source.root(), 1, &mask.header);
    xcb_flush(m_source.connection());
    if ((bits & kRawKeyRelease) && !(m_selectedEvents & kRawKeyRelease)) {
        m_releasesSelectedAt = cookie.sequence;
    }
    m_selectedEvents = bits;
}

// Whether the release of a key pressed with a modifier held will arrive as an event. A synthetic
// burst (Shift, arrow, release, release) is in the server before the selection its Shift asked for:
// then the keymap, read after the selection, says whether the key is still down. If it is not,
// its release is reported now, and an event for it that the server sent before the keymap is
// dropped when it comes.
bool X11InputMonitor::releaseWillArrive(uint8_t keycode, uint32_t pressSequence)
{
    if ((m_selectedEvents & kRawKeyRelease) && !isBefore(pressSequence, m_releasesSelectedAt)) {
        return true;
    }
    updateSelection();
    xcb_connection_t *connection = m_source.connection();
    const xcb_query_keymap_cookie_t cookie = xcb_query_keymap(connection);
    const XcbReply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(connection, cookie, nullptr));
    if (keymap && (keymap->keys[keycode / 8] & (1 << (keycode % 8)))) {
        return true;
    }
    m_owedReleases.erase(keycode);
    m_reportedReleases[keycode] = cookie.sequence;
    return false;
}

quint32 X11InputMonitor::modifierState() const
{
    if (const std::optional<quint32> state = m_source.modifierState()) {
        return *state;
    }
    return m_heldModifiers;
}

std::optional<GlobalInputMonitor::Token> X11InputMonitor::addMonitor(quint64 mask)
{
    if (!ensureSelected()) {
        return std::nullopt;
    }
    const Token token = m_nextToken++;
    m_monitors.emplace(token, mask);
    updateSelection();
    return token;
}

void X11InputMonitor::removeMonitor(Token token)
{
    if (m_monitors.erase(token) > 0) {
        updateSelection();
    }
}

bool X11InputMonitor::isOverOwnWindow(const QPointF &point) const
{
    const auto windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [&](QWindow *window) {
        return window->isVisible() && QRectF(window->frameGeometry()).contains(point);
    });
}

void X11InputMonitor::onEvent(xcb_generic_event_t *raw)
{
    if ((raw->response_type & 0x7f) != XCB_GE_GENERIC) {
        return;
    }
    auto *generic = reinterpret_cast<xcb_ge_generic_event_t *>(raw);
    if (generic->extension != *m_source.xinputOpcode()) {
        return;
    }
    const uint16_t type = generic->event_type;
    if (type != XCB_INPUT_RAW_KEY_PRESS && type != XCB_INPUT_RAW_KEY_RELEASE && type != XCB_INPUT_RAW_BUTTON_PRESS &&
        type != XCB_INPUT_RAW_BUTTON_RELEASE) {
        return;
    }
    const uint32_t detail = reinterpret_cast<xcb_input_raw_key_press_event_t *>(raw)->detail;
    Event event;

    const bool isKey = type == XCB_INPUT_RAW_KEY_PRESS || type == XCB_INPUT_RAW_KEY_RELEASE;
    if (isKey) {
        const uint8_t keycode = uint8_t(detail);
        const bool press = type == XCB_INPUT_RAW_KEY_PRESS;
        const quint32 keysym = m_source.baseKeysym(keycode);
        if (const quint32 bit = stateBitOfKeysym(keysym)) {
            m_heldModifiers = press ? (m_heldModifiers | bit) : (m_heldModifiers & ~bit);
        }
        const bool ours = QGuiApplication::focusWindow() != nullptr;
        const bool chord = (modifierState() & kChordModifiers) != 0;
        const uint32_t sequence = reinterpret_cast<xcb_input_raw_key_press_event_t *>(raw)->full_sequence;
        bool releaseNow = false;
        if (m_releasesFollowModifiers && !X11KeyMap::isModifierKeysym(keysym)) {
            if (press && chord && !ours) {
                m_owedReleases.insert(keycode);
                releaseNow = !releaseWillArrive(keycode, sequence);
            } else if (!press) {
                const auto reported = m_reportedReleases.find(keycode);
                if (reported != m_reportedReleases.end()) {
                    const bool early = isBefore(sequence, reported->second);
                    m_reportedReleases.erase(reported);
                    if (early) {
                        return; // reported already
                    }
                }
                const bool owed = m_owedReleases.erase(keycode) > 0;
                if (owed) {
                    updateSelection();
                }
                if (!owed && !chord) {
                    return;
                }
            }
        }
        if (X11KeyMap::isModifierKeysym(keysym) || ours) {
            return;
        }
        // A key needs no position: no round trip to the server for it.
        event.modifiers = X11KeyMap::modifiersForState(modifierState());
        event.type = press ? keyDown : keyUp;
        event.key = X11KeyMap::keyForKeysym(keysym);
        deliver(event);
        if (releaseNow) {
            event.type = keyUp;
            deliver(event);
            updateSelection();
        }
        return;
    }

    // Where the pointer is, as of now.
    const XcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(m_source.connection(), xcb_query_pointer(m_source.connection(), m_source.root()), nullptr));
    if (!pointer) {
        return;
    }
    const qreal ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    event.location = QPointF(pointer->root_x / ratio, pointer->root_y / ratio);
    event.modifiers = X11KeyMap::modifiersForState(m_source.modifierState() ? modifierState()
                                                                            : m_heldModifiers | (pointer->mask & (1 << 1)));

    if (isOverOwnWindow(event.location)) {
        return;
    }
    if (detail >= 4 && detail <= 7) { // wheel steps arrive as buttons 4 to 7
        if (type == XCB_INPUT_RAW_BUTTON_PRESS) {
            event.type = scrollWheel;
            deliver(event);
        }
        return;
    }
    if (detail != 1) {
        if (type == XCB_INPUT_RAW_BUTTON_PRESS) { // right (3), middle (2) and further buttons (8, 9, ...)
            event.type = detail == 3 ? rightMouseDown : otherMouseDown;
            deliver(event);
        }
        return;
    }
    if (type == XCB_INPUT_RAW_BUTTON_PRESS) {
        const bool quick = m_lastPress.isValid() &&
                           m_lastPress.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
        const bool near = std::hypot(event.location.x() - m_lastPressLocation.x(),
                                     event.location.y() - m_lastPressLocation.y()) < kDoubleClickSlop;
        m_clickCount = quick && near ? m_clickCount + 1 : 1;
        m_lastPress.start();
        m_lastPressLocation = event.location;
        event.type = leftMouseDown;
    } else {
        event.type = leftMouseUp;
    }
    event.clickCount = std::max(m_clickCount, 1);
    deliver(event);
}

void X11InputMonitor::deliver(const Event &event)
{
    const auto monitors = m_monitors; // a receiver may remove monitors
    for (const auto &[token, mask] : monitors) {
        if ((mask & event.type) && m_monitors.count(token)) {
            emit monitoredEvent(token, event);
        }
    }
}

} // namespace brevilox
