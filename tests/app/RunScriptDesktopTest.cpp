// A newcomer's first command on a machine with nothing configured: the launcher (what
// scripts/run.sh runs once everything is built) starts the stand-in server and the program against
// it and says so; from there a sign-in, a run and Apply into another application work with no
// other command, and quitting the program from its tray menu stops the stand-in too. Run again
// while the program runs, the launcher only hands over to it; what it says about the tray is true.
#include "app/RealProgramHelpers.h"
#include "core/auth/KeychainManager.h"
#include "support/QtPrinters.h"
#include "support/StandInSignIn.h"
#include "support/StatusNotifierHost.h"
#include "support/TargetAppProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace brevilox {
namespace {

using test::StandInSignIn;
using test::StatusNotifierHost;
using test::storedToken;
using test::TargetAppProcess;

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

// Kills, when the test ends however it ends, the processes of `pids` (0: none) still running: the
// launcher starts them in sessions of their own, so nothing else ends them, and a program left
// running keeps the hotkey from the tests after.
class KilledAtTheEnd {
public:
    KilledAtTheEnd(std::initializer_list<qint64> pids) : m_pids(pids) {}
    ~KilledAtTheEnd()
    {
        for (const qint64 pid : m_pids) {
            if (pid > 0 && !processGone(pid)) {
                ::kill(pid_t(pid), SIGKILL);
            }
        }
    }
    KilledAtTheEnd(const KilledAtTheEnd &) = delete;
    KilledAtTheEnd &operator=(const KilledAtTheEnd &) = delete;

private:
    std::vector<qint64> m_pids;
};

// A clean home: no configuration anywhere the program looks, no settings of a former run, a
// browser of our own (xdg-open) first on PATH.
class Launcher {
public:
    Launcher()
    {
        for (const char *folder : {"home", "bin", "tmp", "runtime"}) {
            QDir(m_root.path()).mkpath(folder);
        }
        QFile::setPermissions(m_root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile browser(m_root.filePath("bin/xdg-open"));
        browser.open(QIODevice::WriteOnly);
        browser.write(StandInSignIn::kFollowingBrowser);
        browser.close();
        browser.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        m_environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "BREVILOX_CONFIG",
                                 "BREVILOX_SETTINGS_DIR"}) {
            m_environment.remove(name);
        }
        m_environment.insert("HOME", home());
        m_environment.insert("TMPDIR", m_root.filePath("tmp"));
        m_environment.insert("XDG_RUNTIME_DIR", m_root.filePath("runtime"));
        m_environment.insert("XDG_CURRENT_DESKTOP", "");
        m_environment.insert("PATH", m_root.filePath("bin") + ":" + m_environment.value("PATH"));
        m_environment.insert("BREVILOX_BUILD_DIR", BREVILOX_BUILD_DIR);
    }

    QString home() const { return m_root.filePath("home"); }
    QString tmp() const { return m_root.filePath("tmp"); }

    // Runs the launcher to its end: what it said, and its exit status.
    std::pair<QString, int> run()
    {
        QProcess launcher;
        launcher.setProcessEnvironment(m_environment);
        launcher.setProcessChannelMode(QProcess::MergedChannels);
        launcher.start("bash", {BREVILOX_LAUNCHER});
        if (!launcher.waitForFinished(30000)) {
            launcher.kill();
            launcher.waitForFinished();
        }
        return {QString::fromUtf8(launcher.readAll()), launcher.exitCode()};
    }

private:
    QTemporaryDir m_root;
    QProcessEnvironment m_environment;
};

struct StandIn {
    qint64 pid = 0;
    QString log;
};

std::optional<StandIn> standInOf(const QString &said)
{
    const auto match = QRegularExpression(R"(Stand-in server: \S+ \(process (\d+)\), log (\S+))").match(said);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return StandIn{match.captured(1).toLongLong(), match.captured(2)};
}

// The program the launcher says it started, or 0.
qint64 programOf(const QString &said)
{
    return QRegularExpression(R"(Brevilox is running \(process (\d+)\))").match(said).captured(1).toLongLong();
}

TEST(RunScriptDesktopTest, WithNothingConfiguredTheLauncherRunsTheWholeLoopAndQuitStopsTheStandIn)
{
    test::removeSecret(KeychainManager::kAccount);
    StatusNotifierHost host;
    ASSERT_TRUE(host.start());
    Launcher launcher;

    TargetAppProcess target({"--focus", "editor", "--text", "hello wrold"});
    ASSERT_TRUE(target.isReady());

    const auto [said, status] = launcher.run();
    const std::optional<StandIn> standIn = standInOf(said);
    const KilledAtTheEnd cleanup{programOf(said), standIn ? standIn->pid : 0};
    ASSERT_EQ(status, 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("No backend configured: using the local stand-in server; answers are "
                                             "fixed transformations — see README to point it at a backend")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("its icon is in the tray; quit from the tray menu."))) << said.toStdString();
    EXPECT_FALSE(said.contains("kill")) << said.toStdString();
    ASSERT_TRUE(standIn) << said.toStdString();
    const qint64 standInPid = standIn->pid;
    const QString serverLog = standIn->log;

    // Fresh settings: the set-up window opens; the tray menu's sign-in works beside it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.entryId("Sign in…") >= 0; }, 15000));
    ASSERT_TRUE(StandInSignIn::pressInSignInWindow(host)) << "no sign-in window, or it did not take the focus";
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

    ASSERT_TRUE(host.clickEntry("Quit Brevilox")) << host.labels().join(" | ").toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(standInPid); }, 10000)) << "the stand-in still runs";
}

// No tray on this desktop: the launcher says how the program is reached instead. Run again, it
// finds the running program before it starts anything and hands over to it. The stand-in's
// settings stay in one folder per user, and nothing is left in the temporary folder.
TEST(RunScriptDesktopTest, WithoutATrayTheLauncherSaysSoAndASecondRunOnlyHandsOver)
{
    Launcher launcher;
    const auto [said, status] = launcher.run();
    const std::optional<StandIn> standIn = standInOf(said);
    const qint64 program = programOf(said);
    const KilledAtTheEnd cleanup{program, standIn ? standIn->pid : 0};
    ASSERT_EQ(status, 0) << said.toStdString();
    ASSERT_TRUE(standIn) << said.toStdString();
    ASSERT_NE(program, 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Brevilox is running (process %1), but this desktop shows no tray for its "
                                             "icon: run scripts/launch.sh again to open its window; `kill %1` quits it.")
                                  .arg(program)))
        << said.toStdString();

    const auto [again, againStatus] = launcher.run();
    EXPECT_EQ(againStatus, 0) << again.toStdString();
    EXPECT_EQ(again.trimmed(), QStringLiteral("Brevilox was already running: it shows its window now."));
    EXPECT_FALSE(processGone(program));

    const QString settings = launcher.home() + "/.local/state/brevilox/stand-in/config";
    EXPECT_TRUE(said.contains(settings)) << said.toStdString();
    // The folder the program was handed; whether it has written a file there by now depends on what
    // it had to keep, so its being there is what is checked.
    EXPECT_TRUE(QDir(settings).exists()) << "no settings folder there";
    ::kill(pid_t(program), SIGTERM); // quits as the tray menu's Quit does
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(program) && processGone(standIn->pid); }, 10000))
        << "the program or the stand-in still runs";
    EXPECT_TRUE(QDir(settings).exists()) << "kept for the next stand-in run";
    EXPECT_EQ(QDir(launcher.tmp()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList())
        << "left behind in the temporary folder";
}

} // namespace
} // namespace brevilox
