#include "platform/linux/X11WorkspaceNotifications.h"
#include "support/TargetAppProcess.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace brevilox;
using test::TargetAppProcess;

TEST(X11WorkspaceNotificationsDesktopTest, ReportsApplicationAndDesktopSwitches)
{
    X11EventSource source;
    ASSERT_TRUE(source.isValid());
    X11WorkspaceNotifications notifications(source);
    int activated = 0;
    int desktopChanged = 0;
    QObject::connect(&notifications, &WorkspaceNotifications::applicationActivated, [&] { ++activated; });
    QObject::connect(&notifications, &WorkspaceNotifications::activeSpaceChanged, [&] { ++desktopChanged; });

    TargetAppProcess first({"--title", "first"});
    ASSERT_TRUE(first.isReady());
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated >= 1; }, 5000));

    TargetAppProcess second({"--title", "second"});
    ASSERT_TRUE(second.isReady());
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated >= 2; }, 5000));

    // Start from desktop 0 whatever earlier tests did (a wheel turn over the desktop switches it).
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"set_num_desktops", "2"}));
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"set_desktop", "0"}));
    QTest::qWait(200);
    // Under load the reset's own notification can still be on its way: count from here on, and
    // expect each switch to add at least one report.
    desktopChanged = 0;
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"set_desktop", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktopChanged >= 1; }, 5000));
    QTest::qWait(100);
    const int afterFirst = desktopChanged;
    TargetAppProcess::run("xdotool", {"set_desktop", "0"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktopChanged > afterFirst; }, 5000));
}
