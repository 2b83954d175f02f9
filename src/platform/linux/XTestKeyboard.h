#pragma once

#include "platform/Keyboard.h"

#include <QString>

#include <xcb/xcb.h>

#include <optional>
#include <set>

namespace brevilox {

// The session's keyboard through the X server, on Qt's X connection: held keys from the server's
// key map, posted keys through the XTest extension (as if typed on the core keyboard). The command
// flag posts Ctrl, Linux's shortcut modifier. Into a terminal (by the active window's WM_CLASS)
// copy and paste become Ctrl+Shift+C / Ctrl+Shift+V: a terminal takes Ctrl+C as an interrupt for
// the program running in it.
class XTestKeyboard final : public Keyboard {
public:
    quint64 modifierFlags() const override;
    bool isAnyKeyDown() const override;
    void postKeyEvent(quint16 keyCode, quint64 flags, bool keyDown) override;

    // Whether a WM_CLASS part (instance or class) names a terminal emulator, case-insensitively.
    static bool isTerminalClass(const QString &wmClassPart);

private:
    bool activeWindowIsTerminal() const;

    // Keys whose current press was posted with the terminal's extra Shift, so that their release
    // lets go of it too.
    std::set<quint16> m_terminalChords;
};

} // namespace brevilox
