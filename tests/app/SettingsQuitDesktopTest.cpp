// The real program's settings window under a real Ctrl+Q (XTest, through xdotool): the program
// quits, as the tray menu's Quit makes it.
#include "base/SettingsStore.h"
#include "shell/lifecycle/AppModel.h"
#include "support/TargetAppProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox {
namespace {

using test::TargetAppProcess;

// The id of the visible window titled `title`, once there is one (0 when none came).
QString visibleWindow(const QString &title)
{
    QString id;
    (void)QTest::qWaitFor([&] {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^" + title + "$"});
        search.waitForFinished(5000);
        id = QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).value(0);
        return !id.isEmpty();
    }, 10000);
    return id;
}

TEST(SettingsQuitDesktopTest, CtrlQInTheSettingsWindowQuitsTheProgram)
{
    QTemporaryDir root;
    for (const char *folder : {"config/brevilox", "data", "runtime"}) {
        QDir(root.path()).mkpath(folder);
    }
    QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SettingsStore(root.filePath("config/brevilox/standard.json")).setBool(AppModel::kSetupCompletedKey, true);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
    environment.insert("XDG_DATA_HOME", root.filePath("data"));
    environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    environment.insert("LANGUAGE", "en");
    environment.remove("BREVILOX_CONFIG");

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(BREVILOX_APP, {});
    ASSERT_TRUE(program.waitForStarted(5000));
    QTest::qWait(1000);
    // A second launch shows the settings window of the running one.
    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(BREVILOX_APP, {});
    ASSERT_TRUE(second.waitForFinished(10000));

    const QString window = visibleWindow(QStringLiteral("Brevilox Settings"));
    ASSERT_FALSE(window.isEmpty()) << "no settings window";
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"windowactivate", "--sync", window}));
    QTest::qWait(300);
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "--clearmodifiers", "ctrl+q"}));
    const bool quit = program.waitForFinished(5000);
    if (!quit) {
        program.kill();
        program.waitForFinished(2000);
    }
    EXPECT_TRUE(quit) << "still running after Ctrl+Q: " << program.readAll().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
}

} // namespace
} // namespace brevilox
