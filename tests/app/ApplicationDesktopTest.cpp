// The composition root on the real desktop: the real hotkey grab, AT-SPI, windows and tray, wired
// the way the binary wires them.
#include "app/Application.h"

#include "base/SettingsStore.h"
#include "core/store/UserDefaultsManager.h"
#include "panel/PanelController.h"
#include "panel/PanelViewModel.h"
#include "panel/PanelWindow.h"
#include "shell/lifecycle/AppModel.h"
#include "shell/settings/SettingsWindowController.h"
#include "shell/tray/TrayMenu.h"
#include "app/RealProgramHelpers.h"
#include "support/StatusNotifierHost.h"
#include "support/TargetAppProcess.h"

#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace brevilox {
namespace {

using test::TargetAppProcess;

TEST(ApplicationDesktopTest, HotkeyOpensThePanelOnAnotherApplicationsSelection)
{
    // Our own settings folder, before the process's stores are first opened, with a signed-in user.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    test::StoredSignIn signIn(config.path());
    ASSERT_TRUE(signIn.isStored());
    SettingsStore::standard().setBool(AppModel::kSetupCompletedKey, true);

    test::StatusNotifierHost host;
    ASSERT_TRUE(host.start());

    Application application;
    application.start();
    AppModel &app = application.appModel();
    ASSERT_TRUE(app.isHotkeyRegistered());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host.registeredItems().isEmpty(); }, 10000)) << "no tray item";

    TargetAppProcess target({"--focus", "editor", "--text", "Hello wrold"});
    ASSERT_TRUE(target.isReady());
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"windowactivate", "--sync", QString::number(target.windowId())}));
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+a"}));
    QTest::qWait(300);

    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+alt+m"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.panelController().panel().isShown(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto &captured = app.viewModel().captured();
        return captured && captured->text == QStringLiteral("Hello wrold");
    }, 10000));
    // The panel is no window of the taskbar, the pager or the window switcher.
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(app.panelController().panel().winId()), "_NET_WM_STATE"});
    ASSERT_TRUE(xprop.waitForFinished(5000));
    const QString states = QString::fromUtf8(xprop.readAllStandardOutput());
    EXPECT_TRUE(states.contains("_NET_WM_STATE_SKIP_TASKBAR") && states.contains("_NET_WM_STATE_SKIP_PAGER"))
        << states.toStdString();

    // The same chord closes it again.
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+alt+m"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app.panelController().panel().isShown(); }, 5000));

    // A second launch with set-up done shows the settings; a stray callback is dropped quietly.
    application.reopen();
    EXPECT_EQ(app.settingsController().showCount(), 1);
    application.openUrl(QUrl(QStringLiteral("brevilox-auth:callback?state=x&id_token=y")));
    signIn.forget();
}

} // namespace
} // namespace brevilox
