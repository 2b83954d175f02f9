#pragma once

#include "platform/ModifierFlags.h"

#include <Qt>

#include <optional>
#include <vector>

namespace brevilox {

// The one table between X11 keys and the program's: Qt keys and modifiers, and the stored
// shortcut's virtual key codes (A = 0, Return = 36, Escape = 53, ...) and hotkey modifier bits.
class X11KeyMap {
public:
    // The Qt key of an X keysym (letters in either case, keypad keys as their main-keyboard twins,
    // either Shift, Control or Alt as the one Qt key); Qt::Key_unknown for keys outside the table.
    static Qt::Key keyForKeysym(quint32 keysym);
    // The keysym to grab or post for a Qt key (the unshifted one, the left of a pair); absent for
    // keys outside the table.
    static std::optional<quint32> keysymForKey(Qt::Key key);
    // X modifier state (Shift 1, Control 4, Mod1 8, Mod4 64) -> Qt's modifiers: Shift, Control,
    // Alt and Meta (Super). Caps Lock and the other locks are no modifiers.
    static Qt::KeyboardModifiers modifiersForState(quint32 xState);

    // A code that none of the app's rules names, for keys outside the table.
    static constexpr quint16 kUnknownKeyCode = 0xFFFF;

    // The app's key code of an X keysym (letters in either case, keypad keys as their
    // main-keyboard twins); kUnknownKeyCode for anything else.
    static quint16 keyCodeForKeysym(quint32 keysym);
    // The keysym to grab for an app key code (the unshifted one); absent for unknown codes.
    static std::optional<quint32> keysymForKeyCode(quint16 keyCode);
    // Shift, Control, Alt, Super, Caps Lock and the like: keys that are only ever held.
    static bool isModifierKeysym(quint32 keysym);

    // X modifier state <-> hotkey modifier bits.
    static quint32 hotkeyModifiersForState(quint32 xState);
    static quint32 stateForHotkeyModifiers(quint32 hotkeyModifiers);
};

} // namespace brevilox
