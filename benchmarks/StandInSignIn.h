#pragma once

// What a signed-in benchmark run needs: the stand-in server (brevilox-dev-server, its address
// written to a config file our program is pointed at), a stand-in browser first on PATH (an
// `xdg-open` that follows the provider page's redirect back to the program's loopback address),
// and the sign-in itself, made as a user makes it: the tray menu's "Sign in…", then the sign-in
// window's button. Later starts find the session in the keyring. Needs xdotool and curl.
#include "support/StatusNotifierHost.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

class StandInSignIn {
public:
    bool start()
    {
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(QStringLiteral(BREVILOX_DEV_SERVER),
                       {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--write-config"),
                        m_root.filePath(QStringLiteral("server.json"))});
        QString said;
        if (!QTest::qWaitFor([&] {
                m_server.waitForReadyRead(50);
                said += QString::fromUtf8(m_server.readAll());
                return said.contains(QStringLiteral("ready on"));
            }, 10000)) {
            return false;
        }
        QDir(m_root.path()).mkpath(QStringLiteral("bin"));
        QFile browser(m_root.filePath(QStringLiteral("bin/xdg-open")));
        if (!browser.open(QIODevice::WriteOnly)) {
            return false;
        }
        browser.write("#!/bin/sh\nexec curl -s -L -o /dev/null \"$1\"\n");
        browser.close();
        return browser.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    ~StandInSignIn()
    {
        m_server.terminate();
        m_server.waitForFinished(3000);
    }

    // Points a start of our program at the stand-in server and browser.
    void configure(QProcessEnvironment &environment) const
    {
        environment.insert(QStringLiteral("BREVILOX_CONFIG"), m_root.filePath(QStringLiteral("server.json")));
        environment.insert(QStringLiteral("PATH"),
                           m_root.filePath(QStringLiteral("bin")) + QLatin1Char(':') +
                               environment.value(QStringLiteral("PATH")));
    }

    // Whether the tray menu of the program registered last with `host` offers "Sign out".
    static bool signedIn(const brevilox::test::StatusNotifierHost &host) { return entry(host, kSignOut) >= 0; }

    // Signed in already (a session kept from an earlier start), or through the sign-in window.
    static bool signIn(brevilox::test::StatusNotifierHost &host)
    {
        if (!QTest::qWaitFor([&] { return entry(host, kSignOut) >= 0 || entry(host, kSignIn) >= 0; }, 10000)) {
            return false;
        }
        if (entry(host, kSignOut) >= 0) {
            return true;
        }
        if (!host.click(host.registeredItems().constLast(), entry(host, kSignIn))) {
            return false;
        }
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                 QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                 QStringLiteral("^Sign in$")});
        search.waitForFinished(10000);
        const QString window = QString::fromUtf8(search.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
        if (window.isEmpty()) {
            return false;
        }
        QTest::qWait(500);
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("space")});
        return QTest::qWaitFor([&] { return entry(host, kSignOut) >= 0; }, 20000);
    }

private:
    static constexpr const char *kSignOut = "Sign out";
    static constexpr const char *kSignIn = "Sign in…";

    // The id of a tray menu entry, or -1.
    static int entry(const brevilox::test::StatusNotifierHost &host, const char *label)
    {
        if (host.registeredItems().isEmpty()) {
            return -1;
        }
        for (const auto &item : host.menu(host.registeredItems().constLast())) {
            if (item.label == QString::fromUtf8(label)) {
                return item.id;
            }
        }
        return -1;
    }

    QTemporaryDir m_root;
    QProcess m_server;
};
