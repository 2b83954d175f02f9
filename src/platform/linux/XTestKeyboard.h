#pragma once

#include "platform/Keyboard.h"

#include <QString>

#include <xcb/xcb.h>

#include <optional>
#include <set>

namespace brevilox {

// The session's keyboard through the X server, on Qt's X connection: held keys from the server's
// key map, posted keys through the XTest extension (as if typed on the core keyboard).
//
// Terminals (known by the active window's WM_CLASS) take Ctrl+C as an interrupt for the program
// running in them. Those that bind Ctrl+Shift+C / Ctrl+Shift+V to copy and paste get those chords
// instead; those that bind nothing there (xterm and the rxvt family) pass Ctrl+Shift+C on as ^C too,
// so no Ctrl chord is posted to them at all.
class XTestKeyboard final : public Keyboard {
public:
    ClipboardChords clipboardChords() const override;
    Qt::KeyboardModifiers heldModifiers() const override;
    bool isAnyKeyDown() const override;
    bool postKeyEvent(Qt::Key key, Qt::KeyboardModifiers modifiers, bool keyDown) override;

    // What a window whose WM_CLASS part (instance or class) is `wmClassPart` makes of the copy and
    // paste chords, case-insensitively; `standard` for anything not known as a terminal.
    static ClipboardChords chordsForClass(const QString &wmClassPart);
    static bool isTerminalClass(const QString &wmClassPart)
    {
        return chordsForClass(wmClassPart) != ClipboardChords::Standard;
    }

private:
    // Keys whose current press was posted with the terminal's extra Shift, so that their release
    // lets go of it too; and keys whose press was dropped, so that their release is dropped too.
    std::set<Qt::Key> m_terminalChords;
    std::set<Qt::Key> m_droppedChords;
};

} // namespace brevilox
