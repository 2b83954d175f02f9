// The settings window as the application builds it: its panes are the application's, and leaving
// it for another application, or closing it, ends a shortcut recording with the hotkey back.
#include "app/Application.h"

#include "base/SettingsStore.h"
#include "panel/PanelController.h"
#include "panel/PanelWindow.h"
#include "shell/lifecycle/AppModel.h"
#include "shell/settings/GeneralPane.h"
#include "shell/settings/GeneralSettingsModel.h"
#include "shell/settings/SettingsWindowController.h"
#include "support/TargetAppProcess.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace brevilox {
namespace {

using test::TargetAppProcess;

TEST(SettingsWindowDesktopTest, LeavingOrClosingTheWindowEndsARecordingWithTheHotkeyBack)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    SettingsStore::standard().setBool(AppModel::kSetupCompletedKey, true);

    Application application;
    application.start();
    AppModel &app = application.appModel();
    ASSERT_TRUE(app.isHotkeyRegistered());
    GeneralSettingsModel &general = application.generalSettings();

    application.reopen(); // as a second launch shows it
    SettingsWindowController &settings = app.settingsController();
    QWidget *window = settings.window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
    EXPECT_NE(qobject_cast<GeneralPane *>(settings.rootView()->pane(SettingsTab::General)), nullptr);

    general.startRecording();
    ASSERT_TRUE(general.isRecording());
    TargetAppProcess target({"--focus", "editor", "--text", "Hello"});
    ASSERT_TRUE(target.isReady());
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"windowactivate", "--sync", QString::number(target.windowId())}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !general.isRecording(); }, 5000)) << "still recording";
    // The hotkey is ours again: its chord over the other application opens the panel.
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+alt+m"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.panelController().panel().isShown(); }, 10000));
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+alt+m"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app.panelController().panel().isShown(); }, 5000));

    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
    general.startRecording();
    window->close();
    EXPECT_FALSE(general.isRecording());
}

// The application goes (a quit) while its settings window is open on the General pane: the window
// ends the pane's recording on the General model as it goes, so that model must still be there.
// Under AddressSanitizer (scripts/test.sh) a wrong teardown order is a use-after-free here.
TEST(SettingsWindowDesktopTest, TheApplicationGoesWithItsSettingsWindowOpen)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    SettingsStore::standard().setBool(AppModel::kSetupCompletedKey, true);

    auto application = std::make_unique<Application>();
    application->reopen();
    SettingsWindowController &settings = application->appModel().settingsController();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings.window(), 5000));
    ASSERT_NE(qobject_cast<GeneralPane *>(settings.rootView()->pane(SettingsTab::General)), nullptr);
    application->generalSettings().startRecording();
    application.reset();
}

} // namespace
} // namespace brevilox
