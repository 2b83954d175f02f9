// The sign-in window and the settings window, offscreen: their frames, what a second showing
// reuses, the sign-in view's states as the view model publishes them, and the tab rules.
#include "support/SignInServices.h"
#include "shell/signin/LoginView.h"
#include "shell/signin/LoginViewModel.h"
#include "shell/signin/LoginWindowController.h"
#include "shell/settings/SettingsRootView.h"
#include "shell/settings/SettingsWindowController.h"
#include "shell/signin/SignInButton.h"

#include "core/i18n/LanguageManager.h"
#include "core/i18n/Localization.h"
#include "platform/WebSignInError.h"

#include "fakes/FakeAnalyticsClient.h"
#include "fakes/FakeGoogleSignIn.h"
#include "fakes/FakeIdentityClient.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeSystemInfo.h"
#include "fakes/FakeWebSignIn.h"
#include "fakes/FakeWorkspace.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace brevilox {
namespace {

using test::FakeGoogleSignIn;
using test::FakeWebSignIn;

class WindowsTest : public ::testing::Test, protected test::SignInServices<test::ManualScheduler> {
protected:
    WindowsTest()
    {
        setActiveLocalizationTable(nullptr);
        languages.refresh();
        workspace.pid = 4242;
        workspace.frontmost = RunningApplication{100, QStringLiteral("Editor"), 7};
    }
    ~WindowsTest() override { setActiveLocalizationTable(nullptr); }

    std::unique_ptr<LoginWindowController> makeLogin()
    {
        return std::make_unique<LoginWindowController>(
            languages, workspace,
            std::make_unique<LoginViewModel>(LoginViewModel::Dependencies{
                identity, auth, profiles, analytics, scheduler, FakeWebSignIn::factory(web),
                FakeGoogleSignIn::factory(google)}));
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    }

    LanguageManager languages{defaults, QStringLiteral(":/"), {"en"}};
};

// --- sign-in window ----------------------------------------------------------------------------

TEST_F(WindowsTest, SignInWindowIsBuiltOnceFixedAndKeptWithItsStateAcrossAClose)
{
    auto login = makeLogin();
    EXPECT_EQ(login->window(), nullptr);
    login->show();
    QWidget *window = login->window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(380, 400));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->windowTitle(), "Sign in");
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    // A failed attempt leaves its error; closing and showing again brings it back with it.
    login->view()->appleButton()->click();
    ASSERT_EQ(web.size(), 1);
    web[0]->outcome.fail(std::make_exception_ptr(std::runtime_error("refused")));
    settle();
    ASSERT_TRUE(login->view()->errorLabel()->isVisible());
    window->close();
    login->show();
    EXPECT_EQ(login->window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(login->view()->errorLabel()->text(), "Sign-in failed. Please try again.");
    EXPECT_TRUE(login->view()->errorLabel()->isVisible());
    EXPECT_EQ(login->showCount(), 2);
}

TEST_F(WindowsTest, SignInViewFollowsTheBusyFlagsAndTheError)
{
    auto login = makeLogin();
    login->show();
    LoginView *view = login->view();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->googleButton()->isEnabled());
    EXPECT_FALSE(view->cancelButton()->isVisible());
    EXPECT_FALSE(view->errorLabel()->isVisible());

    struct Case {
        const char *name;
        bool google;
    };
    for (const Case &c : {Case{"google", true}, Case{"apple", false}}) {
        SCOPED_TRACE(c.name);
        (c.google ? view->googleButton() : view->appleButton())->click();
        settle();
        // Each button spins on its own flag only; both are disabled while either runs.
        EXPECT_EQ(view->googleButton()->isLoading(), c.google);
        EXPECT_EQ(view->appleButton()->isLoading(), !c.google);
        EXPECT_FALSE(view->googleButton()->isEnabled());
        EXPECT_FALSE(view->appleButton()->isEnabled());
        EXPECT_TRUE(view->cancelButton()->isVisible());

        // The cancel control ends the waiting provider step as a cancellation: no error line.
        view->cancelButton()->click();
        settle();
        EXPECT_FALSE(view->googleButton()->isLoading() || view->appleButton()->isLoading());
        EXPECT_TRUE(view->googleButton()->isEnabled());
        EXPECT_TRUE(view->appleButton()->isEnabled());
        EXPECT_FALSE(view->cancelButton()->isVisible());
        EXPECT_FALSE(view->errorLabel()->isVisible());
    }

    // A failure shows the error line; the next attempt takes it away as it starts.
    view->googleButton()->click();
    google.last()->outcome.fail(std::make_exception_ptr(std::runtime_error("no network")));
    settle();
    EXPECT_TRUE(view->errorLabel()->isVisible());
    view->appleButton()->click();
    settle();
    EXPECT_FALSE(view->errorLabel()->isVisible());
    view->cancelButton()->click();
    settle();
}

TEST_F(WindowsTest, SuccessClosesTheWindowAndGivesTheFocusBackToTheApplicationShownFrom)
{
    struct Case {
        const char *name;
        std::optional<RunningApplication> front;
        QList<WindowId> activated;
    };
    const QList<Case> cases{
        {"another application", RunningApplication{100, QStringLiteral("Editor"), 7}, {7}},
        // Opened from our own settings window: closing the sign-in window is enough.
        {"our own window", RunningApplication{4242, QStringLiteral("Brevilox"), 9}, {}},
        {"nothing active", std::nullopt, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        workspace.activations.clear();
        workspace.frontmost = c.front;
        auto login = makeLogin();
        login->show();
        // A browser flow puts the browser in front meanwhile; a second show keeps the first answer
        // when our window is the one in front.
        workspace.frontmost = RunningApplication{4242, QStringLiteral("Brevilox"), 9};
        login->show();
        emit login->viewModel().succeeded();
        settle();
        EXPECT_FALSE(login->window()->isVisible());
        QList<WindowId> activated;
        for (const auto &[window, timeout] : workspace.activations) {
            activated << window;
        }
        EXPECT_EQ(activated, c.activated);
    }
}

TEST_F(WindowsTest, SignInContentAndTitleFollowTheLanguage)
{
    auto login = makeLogin();
    login->show();
    LoginView *before = login->view();
    languages.setLanguage(QStringLiteral("de"));
    settle();
    ASSERT_NE(login->view(), before);
    EXPECT_EQ(login->view()->googleButton()->text(), "Weiter mit Google");
    EXPECT_EQ(login->window()->windowTitle(), "Anmelden");
    // Switched while closed: the window comes back in the new language.
    login->window()->close();
    languages.setLanguage(QStringLiteral("fr"));
    settle();
    login->show();
    EXPECT_EQ(login->window()->windowTitle(), "Connexion");
}

// --- settings window ---------------------------------------------------------------------------

TEST_F(WindowsTest, SettingsWindowFrameTabsAndPanes)
{
    QList<SettingsTab> asked;
    QPointer<QLabel> general;
    SettingsWindowController settings(languages, [&](SettingsTab tab) -> QWidget * {
        asked << tab;
        if (tab == SettingsTab::General) {
            general = new QLabel(QStringLiteral("general pane"));
            return general;
        }
        return nullptr; // the others stay plain
    });
    settings.show();
    QWidget *window = settings.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->size(), QSize(560, 540));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->windowTitle(), "Brevilox Settings");
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);

    SettingsRootView *root = settings.rootView();
    ASSERT_TRUE(root);
    EXPECT_EQ(asked, (QList<SettingsTab>{SettingsTab::General, SettingsTab::Style, SettingsTab::Account,
                                         SettingsTab::About}));
    QStringList titles;
    for (int i = 0; i < root->count(); ++i) {
        titles << root->tabText(i);
        EXPECT_FALSE(root->tabIcon(i).isNull()) << i;
    }
    EXPECT_EQ(titles, (QStringList{"General", "Style", "Account", "About"}));
    EXPECT_EQ(root->pane(SettingsTab::General), general.data());
    ASSERT_TRUE(root->pane(SettingsTab::About));
    // General and Account sit 8 pixels below the tab bar, Style and About right under it.
    for (const SettingsTab tab : SettingsRootView::kTabs) {
        const int expected = (tab == SettingsTab::General || tab == SettingsTab::Account) ? 8 : 0;
        EXPECT_EQ(root->pane(tab)->parentWidget()->layout()->contentsMargins().top(), expected);
    }

    // A change of language rebuilds tabs and panes, and the window's title follows.
    languages.setLanguage(QStringLiteral("de"));
    settle();
    ASSERT_NE(settings.rootView(), nullptr);
    EXPECT_EQ(settings.rootView()->tabText(0), "Allgemein");
    EXPECT_EQ(asked.size(), 8);
    EXPECT_EQ(window->windowTitle(), "Brevilox-Einstellungen");
    window->close();
    languages.setLanguage(QStringLiteral("fr"));
    settle();
    settings.show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Réglages de Brevilox"));
}

TEST_F(WindowsTest, SettingsTabSelectionRules)
{
    SettingsWindowController settings(languages);
    settings.show();
    QWidget *window = settings.window();
    EXPECT_EQ(settings.rootView()->selectedTab(), SettingsTab::General);

    // The user picks Account and closes; the menu's show() brings the same window back on Account,
    // where it was left.
    settings.rootView()->setCurrentIndex(2);
    window->move(window->pos() + QPoint(40, 30));
    const QPoint left = window->pos();
    window->close();
    settings.show();
    EXPECT_EQ(settings.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(settings.rootView()->selectedTab(), SettingsTab::Account);
    EXPECT_EQ(window->pos(), left);

    // show(tab) switches an open window; a language change keeps the tab.
    settings.show(SettingsTab::Style);
    EXPECT_EQ(settings.rootView()->selectedTab(), SettingsTab::Style);
    languages.setLanguage(QStringLiteral("fr"));
    settle();
    EXPECT_EQ(settings.rootView()->selectedTab(), SettingsTab::Style);
    settings.show(SettingsTab::General);
    EXPECT_EQ(settings.currentTab(), SettingsTab::General);
    EXPECT_EQ(settings.rootView()->selectedTab(), SettingsTab::General);
    EXPECT_EQ(settings.showCount(), 4);

    // A new controller opens on the tab it is given before its window exists.
    SettingsWindowController fresh(languages);
    fresh.show(SettingsTab::About);
    EXPECT_EQ(fresh.rootView()->selectedTab(), SettingsTab::About);
}

TEST_F(WindowsTest, ClosingTheSettingsWindowReportsIt)
{
    SettingsWindowController settings(languages);
    QSignalSpy spy(&settings, &SettingsWindowController::deactivatedOrClosed);
    settings.show();
    spy.clear(); // offscreen activation changes may or may not report here
    settings.window()->close();
    EXPECT_GE(spy.count(), 1);
}

} // namespace
} // namespace brevilox
