// The tray icon on a real session bus, shown by a StatusNotifier host of our own that appears only
// after the app started (as a desktop panel that starts after our autostart would), watched for
// by the session bus watch the program uses.
#include "shell/tray/TrayMenu.h"

#include "platform/linux/StatusNotifierHostWatch.h"
#include "shell/tray/TrayIcon.h"
#include "shell/lifecycle/AppModelHarness.h"
#include "StatusNotifierHost.h"
#include "shell/settings/SettingsWindowController.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox::test {
namespace {

class TrayMenuDesktopTest : public ::testing::Test, public AppModelHarness {};

TEST_F(TrayMenuDesktopTest, IconAppearsWhenAHostRegistersAndItsMenuWorksOverDBus)
{
    StatusNotifierHostWatch hosts;
    TrayIcon icon(hosts);
    TrayMenu tray(icon, app(), auth, languages, gate);
    EXPECT_EQ(tray.trayIcon(), nullptr) << "no host yet";

    // The watcher first, without a host (as a desktop whose panel is still starting): no icon yet.
    StatusNotifierHost host;
    ASSERT_TRUE(host.start(false));
    QTest::qWait(300);
    EXPECT_EQ(tray.trayIcon(), nullptr);
    host.registerHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.registeredItems().isEmpty(); }, 10000))
        << "the icon never registered with the host";
    ASSERT_NE(tray.trayIcon(), nullptr);
    const QString item = host.registeredItems().constFirst();

    // The menu a panel shows: the same items, in order, text rows inert.
    QList<StatusNotifierHost::MenuEntry> entries;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        entries = host.menu(item);
        return !entries.isEmpty();
    }, 5000));
    QStringList labels;
    for (const auto &entry : entries) {
        labels << (entry.isSeparator ? QStringLiteral("-") : entry.label);
    }
    QStringList expected;
    for (const TrayMenu::Item &menuItem : TrayMenu::items(tray.state())) {
        expected << (menuItem.role == TrayMenu::Role::Separator ? QStringLiteral("-") : menuItem.text);
    }
    EXPECT_EQ(labels, expected);

    int settingsId = -1;
    for (const auto &entry : entries) {
        if (entry.label == QStringLiteral("Settings…")) {
            settingsId = entry.id;
        }
        if (entry.label == QStringLiteral("Shortcut is in use by another app")) {
            EXPECT_FALSE(entry.enabled);
        }
    }
    ASSERT_GE(settingsId, 0);
    ASSERT_TRUE(host.click(item, settingsId));
    EXPECT_TRUE(QTest::qWaitFor([&] { return app().settingsController().showCount() == 1; }, 5000));

    // A left click on the icon opens the same menu.
    ASSERT_TRUE(host.activate(item, 200, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tray.menu().isVisible(); }, 5000));
    tray.menu().hide();

    // A change reaches the exported menu.
    app().markSetupCompleted();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto now = host.menu(item);
        return !now.isEmpty() && now.constFirst().label.startsWith(QStringLiteral("Open Brevilox"));
    }, 5000));
}

} // namespace
} // namespace brevilox::test
