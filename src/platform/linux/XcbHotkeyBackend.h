#pragma once

#include "platform/HotkeyBackend.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <xcb/xcb.h>

#include <map>

namespace brevilox {

// System-wide shortcuts as passive key grabs on the root window, on Qt's X connection. Each chord
// is grabbed four times, with and without Caps Lock and Num Lock, so that a lit lock does not
// hide the press. A chord another client already grabs is refused (the server's BadAccess). After
// a keyboard mapping change the keys are looked up and grabbed again. Presses arrive through Qt's
// event stream (a native event filter) and are signalled in a queued call on the UI thread.
//
// A held chord fires once per physical press. The server's key auto-repeat sends a held key again
// and again: as bare presses when detectable auto-repeat is on for the connection, else as
// release-press pairs with one timestamp. Both are told from a new press: a press of a key already
// held (no release seen since) is a repeat, and so is a press stamped with the time of the release
// just before it. A press after a pause longer than any repeat interval counts as new, so that a
// release that never reached us (another client grabbed the keyboard meanwhile) cannot swallow
// presses for good.
class XcbHotkeyBackend final : public HotkeyBackend, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // A held key repeats far more often than this (the slowest common setting: a first repeat
    // after 660 ms); a longer pause between two presses means the key went up in between.
    static constexpr xcb_timestamp_t repeatGapMs = 1500;

    explicit XcbHotkeyBackend(QObject *parent = nullptr);
    ~XcbHotkeyBackend() override;

    std::optional<HotkeyRef> registerHotkey(Qt::Key key, Qt::KeyboardModifiers modifiers) override;
    void unregisterHotkey(HotkeyRef hotkey) override;

private:
    struct Hotkey {
        quint32 keysym = 0;
        uint16_t state = 0; // the X modifier mask of the chord
        QList<xcb_keycode_t> keycodes; // grabbed; empty when not (refused after a mapping change)
    };

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    // Grabs the chord on every key that carries its keysym; all or nothing.
    bool grab(Hotkey &hotkey);
    void ungrab(Hotkey &hotkey);
    void regrabAll();
    void firePress();
    uint16_t lockMasks() const;
    // Whether a press of `keycode` at server time `time` is a new physical press (not a repeat);
    // records it.
    bool isNewPress(xcb_keycode_t keycode, xcb_timestamp_t time);
    void noteRelease(xcb_keycode_t keycode, xcb_timestamp_t time);

    struct KeyState {
        bool held = false;
        xcb_timestamp_t lastEvent = 0; // the last press, repeat or release
    };

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    uint8_t m_xkbEventBase = 0;
    uint16_t m_numLockMask = 0;
    bool m_regrabQueued = false;
    std::map<HotkeyRef, Hotkey> m_hotkeys;
    std::map<xcb_keycode_t, KeyState> m_keys; // of grabbed keys seen pressed
    quint64 m_nextRef = 1;
};

} // namespace brevilox
