#pragma once

#include "platform/ModifierFlags.h"

namespace brevilox {

// The keyboard as seen by the whole session. Key codes are the app's virtual key codes (C is 8,
// V is 9); flags are the app's event flags (EventFlag in ModifierFlags.h).
class Keyboard {
public:
    virtual ~Keyboard() = default;

    // The modifier keys held right now, as event flags.
    virtual quint64 modifierFlags() const = 0;
    // Whether any key at all is held right now (a held key would combine with a posted one).
    virtual bool isAnyKeyDown() const = 0;
    // Posts one key-down or key-up event of `keyCode` to the session as if typed, with `flags` as
    // the modifiers held for it (command/control map to the platform's shortcut modifier). An event
    // that cannot be made is dropped silently.
    virtual void postKeyEvent(quint16 keyCode, quint64 flags, bool keyDown) = 0;
};

} // namespace brevilox
