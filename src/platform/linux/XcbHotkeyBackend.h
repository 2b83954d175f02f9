#pragma once

#include "platform/HotkeyBackend.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>

#include <xcb/xcb.h>

#include <map>

namespace brevilox {

// System-wide shortcuts as passive key grabs on the root window, on Qt's X connection. Each chord
// is grabbed four times, with and without Caps Lock and Num Lock, so that a lit lock does not
// hide the press. A chord another client already grabs is refused (the server's BadAccess). After
// a keyboard mapping change the keys are looked up and grabbed again. Presses arrive through Qt's
// event stream (a native event filter) and reach the handlers in a queued call on the UI thread.
class XcbHotkeyBackend final : public QObject, public HotkeyBackend, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit XcbHotkeyBackend(QObject *parent = nullptr);
    ~XcbHotkeyBackend() override;

    std::optional<HandlerRef> installHandler(std::function<void()> onPress) override;
    void removeHandler(HandlerRef handler) override;
    std::optional<HotkeyRef> registerHotkey(quint32 keyCode, quint32 modifiers) override;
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

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    uint8_t m_xkbEventBase = 0;
    uint16_t m_numLockMask = 0;
    bool m_regrabQueued = false;
    std::map<HotkeyRef, Hotkey> m_hotkeys;
    std::map<HandlerRef, std::function<void()>> m_handlers;
    quint64 m_nextRef = 1;
};

} // namespace brevilox
