#pragma once

#include <Qt>

#include <optional>

namespace brevilox {

// The one table between X11 keys and the program's: Qt keys and modifiers.
class X11KeyMap {
public:
    // The Qt key of an X keysym (letters in either case, keypad keys as their main-keyboard twins,
    // either Shift, Control or Alt as the one Qt key); Qt::Key_unknown for keys outside the table.
    static Qt::Key keyForKeysym(quint32 keysym);
    // The keysym to grab or post for a Qt key (the unshifted one, the left of a pair); absent for
    // keys outside the table.
    static std::optional<quint32> keysymForKey(Qt::Key key);
    // Shift, Control, Alt, Super, Caps Lock and the like: keys that are only ever held.
    static bool isModifierKeysym(quint32 keysym);

    // X modifier state (Shift 1, Control 4, Mod1 8, Mod4 64) -> Qt's modifiers: Shift, Control,
    // Alt and Meta (Super). Caps Lock and the other locks are no modifiers.
    static Qt::KeyboardModifiers modifiersForState(quint32 xState);
    // Qt's modifiers -> X modifier state (Meta is Super, Mod4).
    static quint32 stateForModifiers(Qt::KeyboardModifiers modifiers);
};

} // namespace brevilox
