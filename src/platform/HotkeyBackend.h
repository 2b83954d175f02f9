#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

namespace brevilox {

// System-wide keyboard shortcuts (on X11 key grabs on the root window). Key codes are the app's
// virtual key codes; modifiers are the shortcut bits command 0x100, shift 0x200, option 0x800,
// control 0x1000. Everything runs on the UI thread, and handlers are called there.
class HotkeyBackend {
public:
    using HandlerRef = quint64;
    using HotkeyRef = quint64;

    virtual ~HotkeyBackend() = default;

    // Installs `onPress`, called for every press of any hot key this process registered: once per
    // physical press, however long the chord is held (key auto-repeat does not count).
    // Absent when it could not be installed.
    virtual std::optional<HandlerRef> installHandler(std::function<void()> onPress) = 0;
    virtual void removeHandler(HandlerRef handler) = 0;

    // Registers the shortcut. Absent when the system refuses it, e.g. because another application
    // holds the same shortcut.
    virtual std::optional<HotkeyRef> registerHotkey(quint32 keyCode, quint32 modifiers) = 0;
    virtual void unregisterHotkey(HotkeyRef hotkey) = 0;
};

} // namespace brevilox
