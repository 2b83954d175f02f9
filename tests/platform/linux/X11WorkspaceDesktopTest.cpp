// The workspace against a real window manager (openbox): who is in front, and handing focus back.
#include "platform/linux/X11Workspace.h"

#include "platform/linux/QtX11Connection.h"
#include "platform/linux/X11WindowInfo.h"
#include "platform/linux/XcbReply.h"

#include "base/TimerScheduler.h"
#include "support/TargetAppProcess.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace brevilox;
using test::TargetAppProcess;

namespace {

class X11WorkspaceDesktopTest : public ::testing::Test {
protected:
    bool waitForFrontmost(qint64 pid)
    {
        return QTest::qWaitFor([&] {
            const auto app = workspace.frontmostApplication();
            return app && app->pid == pid;
        }, 5000);
    }

    TimerScheduler scheduler;
    X11Workspace workspace{scheduler};
};

} // namespace

TEST_F(X11WorkspaceDesktopTest, FrontmostApplicationIsTheTargetWithItsNameAndWindow)
{
    TargetAppProcess target;
    ASSERT_TRUE(target.isReady());
    ASSERT_TRUE(waitForFrontmost(target.pid()));
    const auto app = workspace.frontmostApplication();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->window, target.windowId());
    ASSERT_TRUE(app->name);
    EXPECT_EQ(app->name->toLower(), QStringLiteral("brevilox_target_app"));
    EXPECT_EQ(workspace.ownPid(), qint32(QCoreApplication::applicationPid()));
}

TEST_F(X11WorkspaceDesktopTest, HandsFocusBackToTheTargetAfterOurWindowTookIt)
{
    TargetAppProcess target;
    ASSERT_TRUE(target.isReady());
    ASSERT_TRUE(waitForFrontmost(target.pid()));

    QWidget own;
    own.setGeometry(700, 300, 200, 100);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    ASSERT_TRUE(QCoro::waitFor(workspace.activateWindow(own.winId(), std::chrono::milliseconds(2000))));
    ASSERT_TRUE(waitForFrontmost(QCoreApplication::applicationPid()));

    EXPECT_TRUE(QCoro::waitFor(workspace.activateWindow(target.windowId(), std::chrono::milliseconds(2000))));
    EXPECT_EQ(workspace.frontmostApplication()->pid, target.pid());
    // Keys typed now land in the target.
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"type", "back"}));
    EXPECT_TRUE(target.waitForText("back"));
}

TEST_F(X11WorkspaceDesktopTest, ActivationOfAWindowTheManagerDoesNotShowFailsInTime)
{
    QWidget hidden; // created, never mapped
    hidden.winId();
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(QCoro::waitFor(workspace.activateWindow(hidden.winId(), std::chrono::milliseconds(200))));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(QCoro::waitFor(workspace.activateWindow(0, std::chrono::milliseconds(200))));

    // The window manager still names a window that is gone, and the server gave its id to ours (as
    // it does for the next client): that name is stale, not our window in front.
    xcb_connection_t *c = QtX11Connection::connection();
    const xcb_window_t root = QtX11Connection::root();
    const xcb_atom_t active = internAtom(c, "_NET_ACTIVE_WINDOW");
    const xcb_window_t before = X11WindowInfo::activeWindow(c, root).value_or(XCB_WINDOW_NONE);
    const auto name = [&](xcb_window_t window) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, active, XCB_ATOM_WINDOW, 32, 1, &window);
        xcb_flush(c);
    };
    name(xcb_window_t(hidden.winId()));
    ASSERT_EQ(X11WindowInfo::activeWindow(c, root), xcb_window_t(hidden.winId()));
    EXPECT_FALSE(QCoro::waitFor(workspace.activateWindow(hidden.winId(), std::chrono::milliseconds(200))));
    name(before);
}

TEST_F(X11WorkspaceDesktopTest, AccessibilitySettingsStartTheDesktopsProgramWithArgumentsOrReportNone)
{
    QTemporaryDir bin;
    const QByteArray savedPath = qgetenv("PATH");
    const QByteArray savedDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("PATH", bin.path().toLocal8Bit());
    qunsetenv("XDG_CURRENT_DESKTOP");
    EXPECT_FALSE(X11Workspace::accessibilitySettingsCommand());
    EXPECT_FALSE(workspace.openAccessibilitySettings());

    // Two desktops' programs installed: the running desktop's wins, and its argument arrives as one
    // argument (no shell in between).
    const QString log = bin.filePath("args");
    for (const QString &name : {QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings")}) {
        QFile script(bin.filePath(name));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > '%1'\n").arg(log).toLocal8Bit());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    const auto command = X11Workspace::accessibilitySettingsCommand();
    ASSERT_TRUE(command);
    EXPECT_EQ(*command, (X11Workspace::Command{bin.filePath("systemsettings"), {QStringLiteral("kcm_access")}}));
    EXPECT_TRUE(workspace.openAccessibilitySettings());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(log); }, 3000));
    QTest::qWait(50);
    QFile written(log);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), (bin.filePath("systemsettings") + "|kcm_access|").toLocal8Bit());

    qputenv("PATH", savedPath);
    qputenv("XDG_CURRENT_DESKTOP", savedDesktop);
}
