// A newcomer's first command on a machine with nothing configured: the launcher (what
// scripts/run.sh runs once everything is built) starts the stand-in server and the program against
// it and says so; from there a sign-in, a run and Apply into another application work with no
// other command, and quitting the program from its tray menu stops the stand-in too.
#include "app/RealProgramHelpers.h"
#include "core/auth/KeychainManager.h"
#include "base/TimerScheduler.h"
#include "platform/linux/QtKeychainSecretStore.h"
#include "support/StatusNotifierHost.h"
#include "support/TargetAppProcess.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace brevilox {
namespace {

using test::output;
using test::StatusNotifierHost;
using test::storedToken;
using test::TargetAppProcess;

// Follows the Google-like page's redirect to the program's loopback address.
const char *const kBrowser = R"sh(#!/bin/sh
exec curl -s -L -o /dev/null "$1"
)sh";

// A process that has ended, even if nobody has reaped it yet.
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

QString menuId(StatusNotifierHost &host, const QString &label)
{
    if (host.registeredItems().isEmpty()) {
        return {};
    }
    for (const auto &entry : host.menu(host.registeredItems().constLast())) {
        if (entry.label == label) {
            return QString::number(entry.id);
        }
    }
    return {};
}

TEST(RunScriptDesktopTest, WithNothingConfiguredTheLauncherRunsTheWholeLoopAndQuitStopsTheStandIn)
{
    {
        TimerScheduler scheduler;
        QtKeychainSecretStore secrets(scheduler);
        QCoro::waitFor(secrets.remove(KeychainManager::kAccount));
    }
    StatusNotifierHost host;
    ASSERT_TRUE(host.start());
    QTemporaryDir root;
    const QString home = root.filePath("home");
    for (const char *folder : {"home", "bin", "tmp", "runtime"}) {
        QDir(root.path()).mkpath(folder);
    }
    QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile browser(root.filePath("bin/xdg-open"));
    ASSERT_TRUE(browser.open(QIODevice::WriteOnly));
    browser.write(kBrowser);
    browser.close();
    browser.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    TargetAppProcess target({"--focus", "editor", "--text", "hello wrold"});
    ASSERT_TRUE(target.isReady());

    // A clean home: no configuration anywhere the program looks, no settings of a former run.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "BREVILOX_CONFIG",
                             "BREVILOX_SETTINGS_DIR"}) {
        environment.remove(name);
    }
    environment.insert("HOME", home);
    environment.insert("TMPDIR", root.filePath("tmp"));
    environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    environment.insert("XDG_CURRENT_DESKTOP", "");
    environment.insert("PATH", root.filePath("bin") + ":" + environment.value("PATH"));
    environment.insert("BREVILOX_BUILD_DIR", BREVILOX_BUILD_DIR);
    QProcess launcher;
    launcher.setProcessEnvironment(environment);
    launcher.setProcessChannelMode(QProcess::MergedChannels);
    launcher.start("bash", {BREVILOX_LAUNCHER});
    ASSERT_TRUE(launcher.waitForFinished(30000));
    const QString said = QString::fromUtf8(launcher.readAll());
    ASSERT_EQ(launcher.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("No backend configured: using the local stand-in server; answers are "
                                             "fixed transformations — see README to point it at a backend")))
        << said.toStdString();
    EXPECT_FALSE(said.contains("kill")) << said.toStdString();
    const auto standIn = QRegularExpression(R"(Stand-in server: \S+ \(process (\d+)\), log (\S+))").match(said);
    ASSERT_TRUE(standIn.hasMatch()) << said.toStdString();
    const qint64 standInPid = standIn.captured(1).toLongLong();
    const QString serverLog = standIn.captured(2);

    // Fresh settings: the set-up window opens; the tray menu's sign-in works beside it.
    QString signIn;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(signIn = menuId(host, "Sign in…")).isEmpty(); }, 15000));
    ASSERT_TRUE(host.click(host.registeredItems().constLast(), signIn.toInt()));
    const QString window =
        output("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Sign in$"}).section('\n', 0, 0);
    ASSERT_FALSE(window.isEmpty()) << "no sign-in window";
    ASSERT_TRUE(QTest::qWaitFor([&] { return output("xdotool", {"getactivewindow"}) == window; }, 5000));
    QTest::qWait(300);
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "--window", window, "space"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !storedToken().isEmpty(); }, 20000)) << "no session token";

    // The hotkey over the target's selection, Return runs the command, Ctrl+Return applies.
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"windowactivate", "--sync", QString::number(target.windowId())}));
    QTest::qWait(300);
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+a"}));
    QTest::qWait(300);
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+alt+m"}));
    QTest::qWait(1500);
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "Return"}));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QFile log(serverLog);
        return log.open(QIODevice::ReadOnly) && log.readAll().contains("/processText 200");
    }, 15000)) << "no run reached the stand-in";
    QTest::qWait(500);
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+Return"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return target.fieldText("editor") != QStringLiteral("hello wrold"); }, 15000))
        << "nothing written back";

    const QString quit = menuId(host, "Quit Brevilox");
    ASSERT_FALSE(quit.isEmpty());
    ASSERT_TRUE(host.click(host.registeredItems().constLast(), quit.toInt()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(standInPid); }, 10000)) << "the stand-in still runs";
    if (!processGone(standInPid)) {
        ::kill(pid_t(standInPid), SIGTERM);
    }
}

} // namespace
} // namespace brevilox
