// The tray icon on trays that speak only XEmbed: with no StatusNotifier host, an XEmbed tray of our
// own that appears after the start gets the icon docked, and a click on it opens the tray menu;
// with both kinds there, the StatusNotifier host gets the icon and the XEmbed tray gets nothing.
// Each test runs in a process of its own: the toolkit picks the icon's kind once per process.
#include "shell/tray/TrayIcon.h"
#include "shell/tray/TrayMenu.h"

#include "platform/linux/StatusNotifierHostWatch.h"
#include "platform/linux/X11EventSource.h"
#include "platform/linux/XEmbedTrayWatch.h"
#include "shell/lifecycle/AppModelHarness.h"
#include "StatusNotifierHost.h"
#include "TargetAppProcess.h"
#include "XEmbedTrayManager.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox::test {
namespace {

class XEmbedTrayDesktopTest : public ::testing::Test, public AppModelHarness {
protected:
    X11EventSource events;
    XEmbedTrayWatch xembed{events};
    StatusNotifierHostWatch hosts{&xembed};
};

TEST_F(XEmbedTrayDesktopTest, WithoutAStatusNotifierHostTheIconDocksInTheXEmbedTrayAndOpensTheMenu)
{
    ASSERT_TRUE(events.isValid());
    TrayIcon icon(hosts);
    TrayMenu tray(icon, app(), auth, languages, gate);
    EXPECT_EQ(tray.trayIcon(), nullptr) << "no tray yet";

    XEmbedTrayManager manager;
    ASSERT_TRUE(manager.start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.docked().isEmpty(); }, 10000)) << "the icon never docked";
    ASSERT_NE(tray.trayIcon(), nullptr);
    QTest::qWait(500);
    EXPECT_EQ(manager.docked().size(), 1) << "one icon, in one place";

    // A click on the docked icon, with the real pointer, opens the tray menu.
    const QPoint centre = manager.iconCentre(0);
    ASSERT_TRUE(TargetAppProcess::run(
        "xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tray.menu().isVisible(); }, 5000)) << "no menu after a click on the icon";
    EXPECT_FALSE(tray.menu().actions().isEmpty());
    tray.menu().hide();
}

// As the program starts: the icon is asked for before the X connection exists, and the XEmbed watch
// joins later, with the tray already there.
TEST_F(XEmbedTrayDesktopTest, AnXEmbedWatchHandedInLaterDocksTheIconInATrayAlreadyThere)
{
    XEmbedTrayManager manager;
    ASSERT_TRUE(manager.start());
    StatusNotifierHostWatch laterHosts;
    TrayIcon icon(laterHosts);
    TrayMenu tray(icon, app(), auth, languages, gate);
    EXPECT_EQ(tray.trayIcon(), nullptr) << "no StatusNotifier host, and no XEmbed watch yet";

    X11EventSource ownEvents;
    XEmbedTrayWatch ownXEmbed{ownEvents};
    ASSERT_TRUE(QTest::qWaitFor([&] { return ownXEmbed.isTrayPresent(); }, 5000));
    laterHosts.setXEmbedWatch(&ownXEmbed);
    ASSERT_NE(tray.trayIcon(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager.docked().isEmpty(); }, 10000)) << "the icon never docked";
}

TEST_F(XEmbedTrayDesktopTest, WithBothKindsTheStatusNotifierHostWins)
{
    XEmbedTrayManager manager;
    ASSERT_TRUE(manager.start());
    StatusNotifierHost host;
    ASSERT_TRUE(host.start());
    QTest::qWait(200);

    TrayIcon icon(hosts);
    TrayMenu tray(icon, app(), auth, languages, gate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.registeredItems().isEmpty(); }, 10000))
        << "the icon never registered with the StatusNotifier host";
    QTest::qWait(500);
    EXPECT_TRUE(manager.docked().isEmpty()) << "the icon docked in the XEmbed tray as well";
}

} // namespace
} // namespace brevilox::test
