// The global hotkey right after the set-up walkthrough, with the composition root on the real
// desktop: the keys that finish set-up and the hotkey are real key events (XTest), the selection is
// another application's.
#include "app/Application.h"

#include "base/SettingsStore.h"
#include "core/store/UserDefaultsManager.h"
#include "panel/PanelController.h"
#include "panel/PanelViewModel.h"
#include "panel/PanelWindow.h"
#include "setup/SetupModel.h"
#include "shell/lifecycle/AppModel.h"
#include "shell/lifecycle/SetupWindowController.h"
#include "app/RealProgramHelpers.h"
#include "support/AccessibilitySwitch.h"
#include "support/TargetAppProcess.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox {
namespace {

using test::setAccessibilitySwitch;
using test::TargetAppProcess;

class HotkeyAfterSetupDesktopTest : public ::testing::Test {
protected:
    void TearDown() override { setAccessibilitySwitch(true); } // as the session started it
};

// Signed in but without accessibility, the program starts with set-up. The user turns access on,
// walks to the last page with Return and presses Return on Get started; 0.3 s later, the hotkey
// opens the panel on the other application's selection.
TEST_F(HotkeyAfterSetupDesktopTest, TheHotkeyWorksTheMomentSetupCloses)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    test::StoredSignIn signIn(config.path());
    ASSERT_TRUE(signIn.isStored());
    ASSERT_TRUE(setAccessibilitySwitch(false));

    TargetAppProcess target({"--focus", "editor", "--text", "Hello wrold"}, test::Toolkit::Gtk);
    ASSERT_TRUE(target.isReady());
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"windowactivate", "--sync", QString::number(target.windowId())}));
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+a"}));
    QTest::qWait(300);

    Application application;
    application.start();
    AppModel &app = application.appModel();
    ASSERT_TRUE(app.isHotkeyRegistered());
    SetupWindowController &setup = app.setupController();
    ASSERT_TRUE(QTest::qWaitFor([&] { return setup.window() != nullptr; }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowActive(setup.window(), 5000));
    SetupModel *model = setup.model();
    ASSERT_NE(model, nullptr);

    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "Return"})); // Continue on the welcome page
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->page() == SetupPage::Accessibility; }, 3000));
    ASSERT_TRUE(setAccessibilitySwitch(true)); // as the page's button does; its poll moves on
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->page() == SetupPage::AccessGranted; }, 5000));
    while (model->page() != SetupPage::AllSet) {
        const SetupPage before = model->page();
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "Return"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->page() != before; }, 3000)) << setupStepName(before).toStdString();
    }
    QTest::qWait(300);

    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "Return"})); // Get started
    ASSERT_TRUE(QTest::qWaitFor([&] { return setup.window() == nullptr; }, 3000));
    QTest::qWait(300);
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+alt+m"}));

    PanelController &panel = app.panelController();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto &captured = app.viewModel().captured();
        return panel.panel().isShown() && captured && captured->text == QStringLiteral("Hello wrold");
    }, 10000)) << "panel shown: " << panel.panel().isShown()
               << ", captured: " << (app.viewModel().captured() ? app.viewModel().captured()->text.toStdString() : "nothing");
    // From then on the hotkey is the toggle it always is.
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+alt+m"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.panel().isShown(); }, 5000));
    signIn.forget();
}

} // namespace
} // namespace brevilox
