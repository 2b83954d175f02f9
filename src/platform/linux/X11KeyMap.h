#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

namespace brevilox {

// The one table between X11 keys and the app's key vocabulary: virtual key codes (A = 0, Return =
// 36, Escape = 53, ...), hotkey modifier bits and event modifier flags.
class X11KeyMap {
public:
    // A code that none of the app's rules names, for keys outside the table.
    static constexpr quint16 kUnknownKeyCode = 0xFFFF;

    // Hotkey/shortcut modifier bits.
    static constexpr quint32 kHotkeyCommand = 0x100;  // Super (Mod4)
    static constexpr quint32 kHotkeyShift = 0x200;
    static constexpr quint32 kHotkeyOption = 0x800;   // Alt (Mod1)
    static constexpr quint32 kHotkeyControl = 0x1000;

    // Event modifier flags.
    static constexpr quint64 kFlagCapsLock = 0x10000;
    static constexpr quint64 kFlagShift = 0x20000;
    static constexpr quint64 kFlagControl = 0x40000;
    static constexpr quint64 kFlagOption = 0x80000;
    static constexpr quint64 kFlagCommand = 0x100000;

    // The app's key code of an X keysym (letters in either case, keypad keys as their
    // main-keyboard twins); kUnknownKeyCode for anything else.
    static quint16 keyCodeForKeysym(quint32 keysym);
    // The keysym to grab for an app key code (the unshifted one); absent for unknown codes.
    static std::optional<quint32> keysymForKeyCode(quint16 keyCode);
    // Shift, Control, Alt, Super, Caps Lock and the like: keys that are only ever held.
    static bool isModifierKeysym(quint32 keysym);

    // X modifier state (Shift 1, Lock 2, Control 4, Mod1 8, Mod4 64) -> event flags. Control
    // sets both control and command: Ctrl is the shortcut modifier on Linux.
    static quint64 eventFlagsForState(quint32 xState);
    // X modifier state <-> hotkey modifier bits.
    static quint32 hotkeyModifiersForState(quint32 xState);
    static quint32 stateForHotkeyModifiers(quint32 hotkeyModifiers);
};

} // namespace brevilox
