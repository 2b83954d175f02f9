// The tray menu's shown shortcuts under real key presses (XTest, through xdotool) while the menu is
// open and holds the keyboard: Ctrl+, opens the settings, Ctrl+Q quits.
#include "shell/tray/TrayMenu.h"

#include "platform/linux/StatusNotifierHostWatch.h"
#include "shell/lifecycle/AppModelHarness.h"
#include "shell/settings/SettingsWindowController.h"
#include "shell/tray/TrayIcon.h"
#include "support/TargetAppProcess.h"

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox::test {
namespace {

class TrayMenuKeysDesktopTest : public ::testing::Test, public AppModelHarness {};

TEST_F(TrayMenuKeysDesktopTest, TheShortcutsShownInTheOpenMenuWork)
{
    StatusNotifierHostWatch hosts;
    TrayIcon icon(hosts);
    TrayMenu tray(icon, app(), auth, languages, gate);
    int quits = 0;
    tray.setQuitAction([&] { ++quits; });

    const auto openMenu = [&] {
        tray.menu().popup(QPoint(200, 200));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tray.menu()));
        QTest::qWait(200);
    };
    const auto press = [](const char *chord) {
        ASSERT_TRUE(TargetAppProcess::run(QStringLiteral("xdotool"), {"key", "--clearmodifiers", chord}));
    };

    openMenu();
    press("ctrl+comma");
    EXPECT_TRUE(QTest::qWaitFor([&] { return app().settingsController().showCount() == 1; }, 2000))
        << "Ctrl+, in the open menu";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tray.menu().isVisible(); }, 2000)) << "the menu stays open";

    openMenu();
    press("ctrl+q");
    EXPECT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 2000)) << "Ctrl+Q in the open menu";
    tray.menu().hide();
}

} // namespace
} // namespace brevilox::test
