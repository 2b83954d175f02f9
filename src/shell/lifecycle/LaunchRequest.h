#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace brevilox {

// What one launch of the program asks for, read from its command line. The program takes no
// options at all and one optional argument: a sign-in callback address (brevilox-auth:). The
// desktop hands that address over as it came from the browser, so it is outside input: it is
// read here and nowhere else, and Qt's own option parser never sees it.
class LaunchRequest {
public:
    enum class Kind {
        Reopen,   // no argument, or an address that is not a sign-in callback (dropped)
        Callback, // one sign-in callback address
        Invalid,  // an option or more than one argument: the launch stops with `error()`
    };

    // The longest callback address carried (encoded form): identity tokens make them long, but
    // nothing legitimate comes near this.
    static constexpr qsizetype kMaxUrlBytes = 8 * 1024;

    // `arguments` are the command line without the program name.
    static LaunchRequest parse(const QStringList &arguments);

    // A valid brevilox-auth: address of bounded length; the only addresses the app accepts.
    static bool isSignInCallback(const QUrl &url);

    Kind kind() const { return m_kind; }
    QUrl url() const { return m_url; }
    // True when an argument was given but dropped because it is not a sign-in callback.
    bool droppedArgument() const { return m_dropped; }
    QString error() const { return m_error; }

private:
    Kind m_kind = Kind::Reopen;
    QUrl m_url;
    bool m_dropped = false;
    QString m_error;
};

} // namespace brevilox
