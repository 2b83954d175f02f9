#pragma once

#include "platform/ModifierFlags.h"

#include <optional>
#include <vector>

namespace brevilox {

// The one table between X11 keys and the app's key vocabulary: virtual key codes (A = 0, Return =
// 36, Escape = 53, ...), hotkey modifier bits and event modifier flags (both in ModifierFlags.h).
class X11KeyMap {
public:
    // A code that none of the app's rules names, for keys outside the table.
    static constexpr quint16 kUnknownKeyCode = 0xFFFF;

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
