#pragma once

#include "platform/ModifierFlags.h"

namespace brevilox {

// The keyboard as seen by the whole session. Key codes are the app's virtual key codes (C is 8,
// V is 9); flags are the app's event flags (EventFlag in ModifierFlags.h).
class Keyboard {
public:
    // What the window with the keyboard focus makes of the copy and paste chords.
    enum class ClipboardChords {
        standard,  // Ctrl+C copies, Ctrl+V pastes
        shifted,   // a terminal that copies and pastes on Ctrl+Shift+C / Ctrl+Shift+V
        untypable, // a terminal without such keys: any Ctrl chord reaches the program in it, Ctrl+C
                   // as an interrupt signal, so no chord may be posted at all
    };

    virtual ~Keyboard() = default;

    // Asked of the window that has the focus now.
    virtual ClipboardChords clipboardChords() const = 0;

    // The modifier keys held right now, as event flags.
    virtual quint64 modifierFlags() const = 0;
    // Whether any key at all is held right now (a held key would combine with a posted one).
    virtual bool isAnyKeyDown() const = 0;
    // Posts one key-down or key-up event of `keyCode` to the session as if typed, with `flags` as
    // the modifiers held for it (command/control map to the platform's shortcut modifier; copy and
    // paste into a `shifted` terminal get its Shift). An event that cannot be made, and any command or
    // control chord while an `untypable` window has the focus, is dropped silently.
    virtual void postKeyEvent(quint16 keyCode, quint64 flags, bool keyDown) = 0;
};

} // namespace brevilox
