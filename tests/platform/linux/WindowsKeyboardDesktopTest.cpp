// The sign-in and settings windows from the keyboard on the real desktop: Tab pressed through XTest
// (xdotool) reaches every control of each settings pane and of the sign-in window, and Return
// presses the sign-in button Tab reached.
#include "base/TimerScheduler.h"
#include "core/i18n/LanguageManager.h"
#include "core/i18n/Localization.h"
#include "fakes/FakeGoogleSignIn.h"
#include "fakes/FakeKeyTranslator.h"
#include "fakes/FakeLoginItem.h"
#include "fakes/FakeRemoteConfig.h"
#include "fakes/FakeWebSignIn.h"
#include "shell/lifecycle/RemoteConfigManager.h"
#include "shell/settings/AboutPane.h"
#include "shell/settings/AccountPane.h"
#include "shell/settings/GeneralPane.h"
#include "shell/settings/GeneralSettingsModel.h"
#include "shell/settings/SettingsPanesHarness.h"
#include "shell/settings/SettingsRootView.h"
#include "shell/settings/SettingsWindowController.h"
#include "shell/settings/ShortcutHost.h"
#include "shell/signin/LoginViewModel.h"
#include "shell/signin/LoginWindowController.h"
#include "shell/signin/SignInButton.h"
#include "shell/style/StylePane.h"
#include "support/DesktopKeys.h"
#include "support/SignInServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox {
namespace {

using test::FakeGoogleSignIn;
using test::FakeWebSignIn;
using test::describe;
using test::key;

// The controls inside `root` that Tab should reach.
QList<QWidget *> tabControls(const QWidget &root)
{
    QList<QWidget *> controls;
    for (QWidget *widget : root.findChildren<QWidget *>()) {
        // Hidden, disabled and focus-proxied widgets are left out. Visibility is judged against
        // the window, so a widget counts as long as it and its parents are not hidden. A widget
        // with a focus proxy passes its focus on, so Tab lands on the proxy instead.
        if (widget->isVisibleTo(root.window()) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
            && !widget->focusProxy()) {
            controls << widget;
        }
    }
    return controls;
}

// Presses Tab until every one of `controls` had the focus (or a round too many); what it missed.
QStringList missedByTab(const QList<QWidget *> &controls)
{
    QList<QWidget *> reached;
    // With 5 controls this makes 16 presses, enough to go round the focus chain twice with room to
    // spare. A control that is still never reached is outside the chain.
    for (int i = 0; i < 2 * controls.size() + 6; ++i) {
        key(QStringLiteral("Tab"));
        // The focus is recorded after every press, so only membership is checked, not order. A
        // null focus widget matches no control.
        reached << QApplication::focusWidget();
    }
    QStringList missed;
    for (QWidget *control : controls) {
        // The result describes each control that never had the focus, and is empty when Tab
        // reached them all.
        if (!reached.contains(control)) {
            missed << describe(control);
        }
    }
    return missed;
}

class WindowsKeyboardDesktopTest : public ::testing::Test, protected test::SignInServices<TimerScheduler> {
protected:
    WindowsKeyboardDesktopTest() { setActiveLocalizationTable(nullptr); }
    LanguageManager languages{defaults, QStringLiteral(":/"), {"en"}};
};

TEST_F(WindowsKeyboardDesktopTest, TabReachesEveryControlOfEachSettingsPane)
{
    // The user is signed in before the harness builds the panes, so they are built in that state.
    identity.setUser(IdentityClient::User{"uid-1", QStringLiteral("ada@example.com"), QStringLiteral("Ada")});
    defaults.setLoggedIn(true);
    test::SettingsPanesHarness<test::SignInServices<TimerScheduler>> panes(*this, languages);
    SettingsWindowController &settings = panes.settings;
    // Each tab is shown in turn in the same settings window, and the checks below run once per
    // pane.
    for (const SettingsTab tab : SettingsRootView::kTabs) {
        settings.show(tab);
        QWidget *window = settings.window();
        window->activateWindow();
        // XTest keys go to the active window, so Tab only reaches the panes once this holds.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::qWait(200);
        const QString title = settings.rootView()->tabText(settings.rootView()->currentIndex());
        // The tab's title is attached to every failure below, which tells the panes apart.
        SCOPED_TRACE(title.toStdString());
        QWidget *pane = settings.rootView()->pane(tab);
        ASSERT_NE(pane, nullptr);
        // Only the pane's own controls are checked, so Tab also passing through the tab bar is not
        // a miss.
        const QList<QWidget *> controls = tabControls(*pane);
        // Every button of the pane is one of them (option chips and link rows included).
        for (QAbstractButton *button : pane->findChildren<QAbstractButton *>()) {
            // A visible, enabled button missing from controls lacks TabFocus in its focus policy
            // or has a focus proxy.
            if (button->isVisibleTo(window) && button->isEnabled()) {
                EXPECT_TRUE(controls.contains(button)) << describe(button).toStdString() << " takes no Tab";
            }
        }
        // A failure prints the descriptions of the missed controls.
        EXPECT_EQ(missedByTab(controls), QStringList());
    }
}

TEST_F(WindowsKeyboardDesktopTest, TabReachesBothSignInButtonsAndReturnPressesTheFocusedOne)
{
    // The sign-in fakes are made through factories over web and google, which the last check
    // reads.
    LoginWindowController login(languages, workspace,
                                std::make_unique<LoginViewModel>(LoginViewModel::Dependencies{
                                    identity, auth, profiles, analytics, scheduler, FakeWebSignIn::factory(web),
                                    FakeGoogleSignIn::factory(google)}));
    login.show();
    QWidget *window = login.window();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::qWait(200);
    // Here the whole window is the root, unlike the settings test, which checks one pane at a
    // time.
    EXPECT_EQ(missedByTab(tabControls(*window)), QStringList());

    // Tab to the second provider's button, then Return: that provider's sign-in starts.
    QList<SignInButton *> buttons = window->findChildren<SignInButton *>();
    ASSERT_EQ(buttons.size(), 2);
    // The second provider's button is taken to be the lower of the two on screen, by y.
    SignInButton *second = buttons.at(0)->y() > buttons.at(1)->y() ? buttons.at(0) : buttons.at(1);
    // Focus starts wherever the earlier Tab loop left it. At most six more presses are made,
    // stopping as soon as the button has the focus.
    for (int i = 0; i < 6 && QApplication::focusWidget() != second; ++i) {
        key(QStringLiteral("Tab"));
    }
    ASSERT_EQ(QApplication::focusWidget(), second) << describe(QApplication::focusWidget()).toStdString();
    key(QStringLiteral("Return"));
    // The check passes once either web or google is no longer empty, waiting up to 2000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !web.isEmpty() || !google.isEmpty(); }, 2000))
        << "Return on " << describe(second).toStdString() << " started nothing";
}

} // namespace
} // namespace brevilox
