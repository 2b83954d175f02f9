#pragma once

#include <QString>

namespace brevilox {

// Where per-session files of this user go (the single-instance lock and socket).
class RuntimeFolder {
public:
    // $XDG_RUNTIME_DIR/brevilox; without that variable (or with a relative one), the user's own
    // /run/user/<uid>/brevilox when that folder exists, belongs to the user and is closed to
    // others; else empty. Never a shared place such as /tmp or "/": whoever puts a lock or a socket
    // there first would decide which process is the running instance.
    static QString instanceDirectory();
};

} // namespace brevilox
