#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <functional>
#include <optional>
#include <map>
#include <memory>

struct xkb_context;
struct xkb_keymap;

namespace brevilox {

// A connection of our own to the X server, read on the UI thread through a socket notifier.
// It is separate from Qt's connection so that what we select on the root window (raw input,
// property changes) never collides with Qt's own selections there.
class X11EventSource final : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(xcb_generic_event_t *)>;

    // Connects to $DISPLAY; check isValid().
    explicit X11EventSource(QObject *parent = nullptr);
    ~X11EventSource() override;

    bool isValid() const { return m_connection != nullptr; }
    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    quint64 addListener(Listener listener);
    void removeListener(quint64 id);

    // Adds `mask` to the root window's core event mask (for PropertyNotify).
    void selectRootEvents(uint32_t mask);
    xcb_atom_t atom(const char *name);

    // The XInput2 major opcode, when the server has XInput 2.2 or later.
    std::optional<uint8_t> xinputOpcode();

    // The keysym of a key at the first level of the first layout (what the key is labelled with).
    quint32 baseKeysym(uint8_t keycode);

    // Follows the keyboard's effective modifiers through XKB's state notifications, which arrive
    // only when a modifier changes and in order with the raw input events: a monitor then needs
    // neither every key's release nor a round trip per key to know them. Counted per caller.
    void followModifierState(bool on);
    // The effective modifiers as an X state mask, while followed; absent without XKB.
    std::optional<quint32> modifierState() const;

signals:
    // The followed modifiers changed; emitted in order with the raw input events around it.
    void modifierStateChanged();

private:
    void dispatch();
    void dispatchQueued();
    void deliver(xcb_generic_event_t *event); // takes ownership
    void loadKeymap();

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    uint32_t m_rootMask = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::map<quint64, Listener> m_listeners;
    quint64 m_nextId = 1;
    std::optional<std::optional<uint8_t>> m_xinputOpcode;
    xkb_context *m_xkbContext = nullptr;
    xkb_keymap *m_keymap = nullptr;
    uint8_t m_xkbEventBase = 0;
    int m_modifierFollowers = 0;
    std::optional<quint32> m_modifierState;
};

} // namespace brevilox
