#pragma once

// A sign-in against the stand-in server, for tests and benchmarks that run our real program: the
// server (brevilox-dev-server, its address written to a config file the program is pointed at), a
// stand-in browser first on PATH (an `xdg-open` of our own) and the sign-in itself, made as a user
// makes it: the tray menu's "Sign in…", then a button of the sign-in window. Needs xdotool, and
// curl for the browsers. Built where BREVILOX_DEV_SERVER names the server.
#include "support/ProcessOutput.h"
#include "support/StatusNotifierHost.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

namespace brevilox::test {

class StandInSignIn {
public:
    // Follows the provider page's redirect back to the program's loopback address; drops the page.
    static constexpr const char *kFollowingBrowser = "#!/bin/sh\nexec curl -s -L -o /dev/null \"$1\"\n";

    explicit StandInSignIn(QByteArray browser = kFollowingBrowser) : m_browser(std::move(browser)) {}
    ~StandInSignIn()
    {
        m_server.terminate();
        m_server.waitForFinished(3000);
    }
    StandInSignIn(const StandInSignIn &) = delete;
    StandInSignIn &operator=(const StandInSignIn &) = delete;

    // Writes the browser and starts the server, with `serverOptions` besides its port and config
    // file; false when either failed or the server did not say it is ready.
    bool start(const QStringList &serverOptions = {})
    {
        QDir(m_root.path()).mkpath(QStringLiteral("bin"));
        QFile browser(m_root.filePath(QStringLiteral("bin/xdg-open")));
        if (!browser.open(QIODevice::WriteOnly)) {
            return false;
        }
        browser.write(m_browser);
        browser.close();
        if (!browser.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            return false;
        }
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(QStringLiteral(BREVILOX_DEV_SERVER),
                       QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--write-config"),
                                   m_root.filePath(QStringLiteral("server.json"))} +
                           serverOptions);
        return QTest::qWaitFor([&] { return log().contains(QStringLiteral("ready on")); }, 10000);
    }

    // Everything the server printed so far: that it is ready, then a line per request
    // ("POST /path status").
    QString log()
    {
        m_server.waitForReadyRead(20);
        m_log += QString::fromUtf8(m_server.readAll());
        return m_log;
    }

    // Points a start of our program at the stand-in server and browser.
    void configure(QProcessEnvironment &environment) const
    {
        environment.insert(QStringLiteral("BREVILOX_CONFIG"), m_root.filePath(QStringLiteral("server.json")));
        environment.insert(QStringLiteral("PATH"),
                           m_root.filePath(QStringLiteral("bin")) + QLatin1Char(':') +
                               environment.value(QStringLiteral("PATH")));
    }

    // The tray menu's "Sign in…" of the program registered last with `host`, then `keys` (xdotool
    // names) pressed in the sign-in window once it has the focus; the Google button has it first.
    // False when a step failed: no such entry, no window, no focus.
    static bool pressInSignInWindow(const StatusNotifierHost &host, const QStringList &keys = {QStringLiteral("space")})
    {
        if (!host.clickEntry(QString::fromUtf8(kSignIn))) {
            return false;
        }
        const QString window = output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                                  QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                                  QStringLiteral("^Sign in$")})
                                   .section(QLatin1Char('\n'), 0, 0);
        if (window.isEmpty() || !QTest::qWaitFor([&] {
                return output(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}) == window;
            }, 5000)) {
            return false;
        }
        QTest::qWait(300);
        for (const QString &key : keys) {
            if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"), window, key})
                != 0) {
                return false;
            }
        }
        return true;
    }

    // Whether the tray menu of the program registered last with `host` offers "Sign out".
    static bool signedIn(const StatusNotifierHost &host) { return host.entryId(QString::fromUtf8(kSignOut)) >= 0; }

    // Signed in already (a session kept from an earlier start), or through the sign-in window's
    // Google button; returns once the tray menu offers "Sign out".
    static bool signIn(const StatusNotifierHost &host)
    {
        int signOut = -1;
        if (!QTest::qWaitFor([&] {
                const QStringList labels = host.labels();
                signOut = int(labels.indexOf(QString::fromUtf8(kSignOut)));
                return signOut >= 0 || labels.contains(QString::fromUtf8(kSignIn));
            }, 10000)) {
            return false;
        }
        if (signOut >= 0) {
            return true;
        }
        return pressInSignInWindow(host) && QTest::qWaitFor([&] { return signedIn(host); }, 20000);
    }

private:
    static constexpr const char *kSignOut = "Sign out";
    static constexpr const char *kSignIn = "Sign in…";

    QByteArray m_browser;
    QTemporaryDir m_root;
    QProcess m_server;
    QString m_log;
};

} // namespace brevilox::test
