#pragma once

#include <Qt>

namespace brevilox {

// The keyboard as seen by the whole session, in Qt's keys and modifiers (Qt::ControlModifier is
// the Ctrl key, Qt::MetaModifier the Super key).
class Keyboard {
public:
    // What the window with the keyboard focus makes of the copy and paste chords.
    enum class ClipboardChords {
        Standard,  // Ctrl+C copies, Ctrl+V pastes
        Shifted,   // a terminal that copies and pastes on Ctrl+Shift+C / Ctrl+Shift+V
        Untypable, // a terminal without such keys: any Ctrl chord reaches the program in it, Ctrl+C
                   // as an interrupt signal, so no chord may be posted at all
    };

    virtual ~Keyboard() = default;

    // Asked of the window that has the focus now.
    virtual ClipboardChords clipboardChords() const = 0;

    // The modifier keys held right now: Shift, Control, Alt and Meta.
    virtual Qt::KeyboardModifiers heldModifiers() const = 0;
    // Whether any key at all is held right now (a held key would combine with a posted one).
    virtual bool isAnyKeyDown() const = 0;
    // Posts one key-down or key-up event of `key` to the session as if typed, with `modifiers` held
    // for it (copy and paste into a `shifted` terminal get its Shift). An event that cannot be
    // made, and any Ctrl chord while an `untypable` window has the focus, is dropped: false then,
    // so that nobody waits for what the key would have done.
    virtual bool postKeyEvent(Qt::Key key, Qt::KeyboardModifiers modifiers, bool keyDown) = 0;
};

} // namespace brevilox
