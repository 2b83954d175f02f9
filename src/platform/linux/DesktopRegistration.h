#pragma once

#include <QString>

#include <optional>

namespace brevilox {

// Makes a program run from its build tree a citizen of the user's desktop, as an installed one is
// through its package: a desktop entry in $XDG_DATA_HOME/applications (with our icon in the
// user's hicolor theme) and, when nobody handles brevilox-auth: addresses yet, the entry as their
// handler in $XDG_CONFIG_HOME/mimeapps.list. Plain file work; the paths are given by the caller.
class DesktopRegistration {
public:
    enum class Handler {
        Registered,     // the entry is now the default handler
        AlreadyPresent, // a handler was set already (ours or the user's choice): left as it is
        Failed,
    };

    static constexpr auto kDesktopFileName = "brevilox.desktop";
    static constexpr auto kSchemeMimeType = "x-scheme-handler/brevilox-auth";

    // One argument of an Exec line, quoted as the Desktop Entry Specification asks (reserved
    // characters escaped inside double quotes, then the string value's own backslash escape,
    // and "%%" for a literal percent sign). Nothing when the argument holds a control character,
    // which an Exec line cannot carry.
    static std::optional<QString> quoteExecArgument(const QString &argument);

    // The desktop entry text with `executable` as its program, taking one address (%u).
    static std::optional<QString> desktopEntry(const QString &executable);

    // Writes (atomically, only when its content changed) the desktop entry and the icon.
    static bool writeDesktopEntry(const QString &executable, const QString &dataHome, QString *error);

    // Adds "x-scheme-handler/brevilox-auth=brevilox.desktop;" to [Default Applications] of the file,
    // keeping every other line as it was, unless the key is set there already.
    static Handler registerSchemeHandler(const QString &mimeAppsPath, QString *error);

    // Both of the above for `program` in the user's own XDG folders; what fails is logged, as
    // nothing depends on it.
    static void registerWithUserDesktop(const QString &program);
};

} // namespace brevilox
