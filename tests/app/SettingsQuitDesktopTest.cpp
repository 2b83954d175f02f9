// The real program's settings window under a real Ctrl+Q (XTest, through xdotool): the program
// quits, as the tray menu's Quit makes it.
#include "app/RealProgramHelpers.h"
#include "support/TargetAppProcess.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox {
namespace {

using test::output;
using test::TargetAppProcess;

// The id of the visible window titled `title`, once there is one (0 when none came).
QString visibleWindow(const QString &title)
{
    QString id;
    (void)QTest::qWaitFor([&] {
        id = output(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^" + title + "$"})
                 .split('\n', Qt::SkipEmptyParts)
                 .value(0);
        return !id.isEmpty();
    }, 10000);
    return id;
}

TEST(SettingsQuitDesktopTest, CtrlQInTheSettingsWindowQuitsTheProgram)
{
    QTemporaryDir root;
    QProcessEnvironment environment = test::ownHome(root.path());
    environment.insert("LANGUAGE", "en");
    environment.remove("BREVILOX_CONFIG");

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(BREVILOX_APP, {});
    ASSERT_TRUE(program.waitForStarted(5000));
    // A second launch shows the settings window of the running one, once that one takes them.
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        program.waitForReadyRead(20);
        said += program.readAll();
        return said.contains("listening for second launches");
    }, 10000)) << said.toStdString();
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
    EXPECT_TRUE(quit) << "still running after Ctrl+Q: " << (said + program.readAll()).toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
}

} // namespace
} // namespace brevilox
