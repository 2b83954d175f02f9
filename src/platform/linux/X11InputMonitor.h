#pragma once

#include "platform/GlobalInputMonitor.h"
#include "platform/linux/X11EventSource.h"

#include <QElapsedTimer>

#include <map>
#include <set>

namespace brevilox {

// System-wide mouse and key events from XInput2 raw events on the root window. Raw events carry
// no position or modifier state: modifiers come from XKB's state notifications (or, without XKB,
// from the raw key events themselves), and a mouse event's position is the pointer's when the
// event is handled (a human's hand is far slower than that). Only the raw events some monitor
// needs are selected, none while there is no monitor: typing elsewhere wakes us once per key
// while only key presses are watched, and not at all while nothing is. With XKB, key releases
// are selected only while Shift, Control, Alt or Super is held or a key pressed with one is still
// down, and only those releases are reported: the releases that end a keyboard chord.
// Events over our own visible windows (mouse) or while one of our windows has the focus (keys)
// are dropped, and so are presses of modifier keys alone.
class X11InputMonitor final : public GlobalInputMonitor {
    Q_OBJECT
public:
    explicit X11InputMonitor(X11EventSource &source, QObject *parent = nullptr);
    ~X11InputMonitor() override;

    std::optional<Token> addMonitor(quint64 mask) override;
    void removeMonitor(Token token) override;

private:
    bool ensureSelected();
    void updateSelection();
    quint32 modifierState() const;
    bool releaseWillArrive(uint8_t keycode, uint32_t pressSequence);
    void onEvent(xcb_generic_event_t *event);
    void deliver(const Event &event);
    bool isOverOwnWindow(const QPointF &point) const;

    X11EventSource &m_source;
    quint64 m_listener = 0;
    bool m_selected = false;
    uint32_t m_selectedEvents = 0; // the XI2 raw event mask selected now
    bool m_followingModifiers = false;
    // Key releases follow the modifiers (keyUp watched, XKB present).
    bool m_releasesFollowModifiers = false;
    uint32_t m_releasesSelectedAt = 0; // the request that selected key releases
    std::set<uint8_t> m_owedReleases;  // keys pressed with a modifier held, not released yet
    // Releases reported before their event could be read: the keymap query's sequence for each.
    std::map<uint8_t, uint32_t> m_reportedReleases;
    std::map<Token, quint64> m_monitors; // their masks
    Token m_nextToken = 1;

    // Modifier state as the raw key events tell it: the server's current state may already be
    // past the event being handled.
    quint32 m_heldModifiers = 0;
    // Click counting: raw events do not carry it.
    QElapsedTimer m_lastPress;
    QPointF m_lastPressLocation;
    int m_clickCount = 0;
};

} // namespace brevilox
