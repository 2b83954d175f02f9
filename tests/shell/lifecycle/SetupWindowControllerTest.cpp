#include "shell/lifecycle/SetupWindowController.h"

#include "shell/lifecycle/AppModelHarness.h"
#include "fakes/FakeMotionPreference.h"
#include "fakes/FakeWebSignIn.h"
#include "setup/SetupHighlightDemo.h"
#include "core/i18n/Localization.h"
#include "setup/SetupLoginPage.h"
#include "setup/SetupRootView.h"
#include "shell/signin/LoginViewModel.h"
#include "shell/settings/SettingsWindowController.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

namespace brevilox {
namespace {

using namespace std::chrono_literals;
using test::FakeWebSignIn;

// The set-up window over the coordinator's harness: a keychain that answers after 50 ms, and web
// sign-in attempts the test settles.
struct SetupHarness : test::AppModelHarness {
    QList<std::shared_ptr<FakeWebSignIn::Attempt>> webAttempts;
    test::FakeMotionPreference motion;
    int loginViewModelsMade = 0;
    bool configured = false;

    SetupWindowController &controller()
    {
        SetupWindowController &setup = app().setupController();
        if (!configured) {
            configured = true;
            secrets.scheduler = &scheduler;
            secrets.latency = 50ms;
            setup.configure({app(), languages, scheduler, defaults, keychain, analytics, gate,
                             [this] {
                                 ++loginViewModelsMade;
                                 return std::make_unique<LoginViewModel>(LoginViewModel::Dependencies{
                                     identity, auth, profiles, analytics, scheduler, FakeWebSignIn::factory(webAttempts),
                                     {}});
                             },
                             &motion});
        }
        return setup;
    }

    SetupRootView *root()
    {
        SetupWindow *window = controller().window();
        return window ? window->findChild<SetupRootView *>() : nullptr;
    }

    void showAndWait()
    {
        controller().show();
        scheduler.advance(50ms);
        settle();
    }

    // Continue until `page` (the model's own steps, each waiting on the keychain).
    void continueTo(SetupPage page)
    {
        for (int i = 0; i < 10 && controller().model() && controller().model()->page() != page; ++i) {
            controller().model()->advance();
            scheduler.advance(50ms);
            settle();
        }
    }
};

TEST(SetupWindowControllerTest, ShowBuildsOneWindowWithFreshFactsAndCloseDropsItTimersIncluded)
{
    SetupHarness h;
    h.controller().show();
    h.controller().show(); // while the keychain answers: still one window
    EXPECT_EQ(h.controller().window(), nullptr);
    h.scheduler.advance(50ms);
    h.settle();
    ASSERT_NE(h.controller().window(), nullptr);
    EXPECT_EQ(h.loginViewModelsMade, 1);
    EXPECT_TRUE(h.controller().window()->isVisible());
    EXPECT_EQ(h.controller().window()->size(), QSize(560, 500));
    EXPECT_EQ(h.controller().window()->windowTitle(), "Set up Brevilox");
    h.languages.setLanguage(QStringLiteral("de")); // the title follows the language, as the pages do
    EXPECT_EQ(h.controller().window()->windowTitle(), "Brevilox einrichten");
    h.languages.setLanguage(QStringLiteral("en"));
    EXPECT_FALSE(h.controller().window()->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    h.controller().show(); // with a window: only brought to the front
    EXPECT_EQ(h.loginViewModelsMade, 1);

    // Signed out and untrusted: welcome, then sign-in; a session that appears meanwhile moves on.
    h.continueTo(SetupPage::Login);
    ASSERT_EQ(h.controller().model()->page(), SetupPage::Login);
    h.defaults.setLoggedIn(true);
    h.continueTo(SetupPage::Accessibility); // login has no Continue; the model's step still runs
    // Closing on the permission page stops its poll and drops window and model after the handler.
    ASSERT_TRUE(h.controller().model()->isPolling());
    const QPointer<SetupWindow> window(h.controller().window());
    const QPointer<SetupModel> model(h.controller().model());
    const auto pending = h.scheduler.pendingCount();
    window->close();
    EXPECT_EQ(h.scheduler.pendingCount(), pending - 1);
    EXPECT_EQ(h.controller().window(), nullptr);
    EXPECT_TRUE(window); // still there until the event loop comes round
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_FALSE(model);

    // The next show starts at welcome with the facts of now: signed in, so no sign-in pages.
    h.showAndWait();
    EXPECT_EQ(h.loginViewModelsMade, 2);
    EXPECT_EQ(h.controller().model()->page(), SetupPage::Welcome);
    EXPECT_TRUE(h.controller().model()->facts().signedInAtStart);
}

TEST(SetupWindowControllerTest, AllSetStoresCompletionAndGetStartedOpensThePanelWhereTheWindowWas)
{
    SetupHarness h;
    h.defaults.setLoggedIn(true);
    h.accessibility.trusted = true;
    h.showAndWait();
    h.controller().window()->move(300, 200);
    h.continueTo(SetupPage::AllSet);
    ASSERT_EQ(h.controller().model()->page(), SetupPage::AllSet);
    EXPECT_TRUE(h.app().isSetupCompleted());
    EXPECT_EQ(h.standard.boolValue(AppModel::kSetupCompletedKey), std::optional(true));

    const QRectF frame(h.controller().window()->frameGeometry());
    // Return presses Get started, from inside the window's own button handler.
    h.root()->pressReturn();
    EXPECT_EQ(h.controller().window(), nullptr);
    h.settle();
    PanelWindow &panel = h.app().panelController().panel();
    ASSERT_TRUE(panel.isShown());
    EXPECT_NEAR(panel.frame().center().x(), frame.center().x(), 1.0);
    EXPECT_NEAR(panel.frame().center().y(), frame.center().y(), 1.0);
    EXPECT_EQ(h.app().settingsController().showCount(), 0);
}

TEST(SetupWindowControllerTest, TheDesktopsReducedMotionStillsTheHighlightDemo)
{
    SetupHarness h;
    h.defaults.setLoggedIn(true);
    h.accessibility.trusted = true;
    h.motion.reduces = true;
    h.showAndWait();
    h.continueTo(SetupPage::TutorialHighlight);
    ASSERT_EQ(h.controller().model()->page(), SetupPage::TutorialHighlight);
    auto *demo = h.controller().window()->findChild<SetupHighlightDemo *>();
    ASSERT_NE(demo, nullptr);
    EXPECT_FALSE(demo->isAnimating());
    EXPECT_DOUBLE_EQ(demo->frameTime(), SetupHighlightDemo::kStillFrame);
    h.motion.setReducesMotion(false); // read again at the next frame or showing
    EXPECT_NE(demo->frameTime(), SetupHighlightDemo::kStillFrame);
}

TEST(SetupWindowControllerTest, OpenSettingsWithOrWithoutAWindow)
{
    SetupHarness h;
    h.controller().handOff(SetupHandOff::GetStarted); // no window: nothing
    EXPECT_FALSE(h.app().panelController().panel().isShown());
    h.controller().handOff(SetupHandOff::OpenSettings);
    EXPECT_EQ(h.app().settingsController().showCount(), 1);
    h.defaults.setLoggedIn(true);
    h.accessibility.trusted = true;
    h.showAndWait();
    h.continueTo(SetupPage::AllSet);
    QAbstractButton *settings = h.controller().window()->findChild<QAbstractButton *>("allSetSettings");
    ASSERT_NE(settings, nullptr);
    settings->click();
    EXPECT_EQ(h.controller().window(), nullptr);
    EXPECT_EQ(h.app().settingsController().showCount(), 2);
    EXPECT_EQ(h.app().settingsController().currentTab(), SettingsTab::General);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SetupWindowControllerTest, WithoutAnIdentityServiceTheSignInPageSaysWhereToConfigureIt)
{
    SetupHarness h;
    h.identity.configured = false;
    h.showAndWait();
    h.continueTo(SetupPage::Login);
    SetupLoginPage *page = h.controller().window()->findChild<SetupLoginPage *>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->errorLabel()->text(), localized(LoginViewModel::kNotConfiguredKey));
    EXPECT_TRUE(page->errorLabel()->text().contains("/etc/brevilox/config.json"));
    h.root()->appleButton()->click();
    h.settle();
    EXPECT_TRUE(h.webAttempts.isEmpty());
    EXPECT_EQ(page->errorLabel()->text(), localized(LoginViewModel::kNotConfiguredKey));
}

TEST(SetupWindowControllerTest, ClosingDuringABrowserSignInEndsItSilently)
{
    SetupHarness h;
    h.showAndWait();
    h.continueTo(SetupPage::Login);
    SetupRootView *root = h.root();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->appleButton(), nullptr);
    root->appleButton()->click();
    h.settle();
    ASSERT_EQ(h.webAttempts.size(), 1);
    ASSERT_TRUE(h.webAttempts[0]->started);
    EXPECT_TRUE(root->googleButton() && !root->googleButton()->isEnabled()); // both wait while one runs
    EXPECT_FALSE(root->backButton()->isEnabled());

    const QPointer<SetupModel> model(h.controller().model());
    h.controller().window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(model);
    EXPECT_TRUE(h.webAttempts[0]->destroyed); // the attempt went with its view model
    // A late answer of the browser finds nothing to run.
    h.scheduler.advance(10min);
    h.settle();
    EXPECT_EQ(h.controller().window(), nullptr);
    EXPECT_FALSE(h.app().isSetupCompleted());
}

} // namespace
} // namespace brevilox
