/*
 * Tests the account settings pane: which email it shows, how it swaps between a sign-in prompt and
 * account details as the identity user comes and goes, and how its refreshes, sign-out presses and
 * sign-out failures behave. The fixture builds each pane over the StyleTestHarness `h` and turns
 * the pane's callbacks into the counters signIns and signOuts and the refreshes list. Tests act on
 * the pane or on `h`, then read those counters and the pane's widgets.
 */
#include "shell/settings/AccountPane.h"

#include "shell/settings/SettingsSignInPrompt.h"

#include "shell/style/StyleTestHarness.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace brevilox;
using namespace brevilox::test;

namespace {

class AccountPaneTest : public ::testing::Test {
protected:
    // Dependencies are given in this order: auth, profiles, defaults, the sign-in callback, the
    // sign-out callback, then the refresh coroutine. The coroutine only records the token it was
    // handed and finishes at once, so a test can later ask whether the pane cancelled that
    // refresh.
    std::unique_ptr<AccountPane> makePane()
    {
        return std::make_unique<AccountPane>(AccountPane::Dependencies{
            h.auth(), h.profiles, h.defaults, [this] { ++signIns; }, [this] { ++signOuts; },
            [this](CancellationToken token) -> QCoro::Task<> {
                refreshes.append(token);
                co_return;
            }});
    }

    StyleTestHarness h;
    int signIns = 0;
    int signOuts = 0;
    // One token per refresh the pane started, in order. They are kept so that isCancelled can be
    // read after a hide or a sign-out.
    QList<CancellationToken> refreshes;
};

} // namespace

TEST_F(AccountPaneTest, EmailComesFromTheProfileElseTheIdentityUser)
{
    struct Case {
        const char *name;
        std::optional<UserProfile> profile;
        std::optional<QString> identityEmail;
        QString shown;
    };
    // The first case pins the order of choice: a stored profile is used even when its address is
    // empty, so "" is shown and the identity user's address is not used.
    const QList<Case> cases{
        {"a stored profile wins, even with an empty address", UserProfile{"uid-1", "Ada", ""}, "ada@example.com", ""},
        {"a stored profile", UserProfile{"uid-1", "Ada", "ada@work.example"}, "ada@example.com", "ada@work.example"},
        {"no profile: the identity user's", std::nullopt, "ada@example.com", "ada@example.com"},
        {"neither", std::nullopt, std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness for each case, so one case's profile and identity user cannot carry into
        // the next. email is called as a static function on that harness's auth and profiles.
        StyleTestHarness harness;
        harness.identity.user = IdentityClient::User{"uid-1", c.identityEmail, std::nullopt};
        harness.profiles.setUserProfile(c.profile);
        EXPECT_EQ(AccountPane::email(harness.auth(), harness.profiles), c.shown);
    }
}

TEST_F(AccountPaneTest, SignedOutShowsOnlyThePromptAndRefreshesNothing)
{
    // The identity user is cleared before the pane is built, so the pane starts signed out.
    h.identity.user.reset();
    auto pane = makePane();
    pane->show();
    ASSERT_TRUE(pane->prompt());
    EXPECT_FALSE(pane->details());
    EXPECT_EQ(pane->prompt()->message(), "Sign in to see your account.");
    QTest::mouseClick(pane->prompt()->signInButton(), Qt::LeftButton);
    EXPECT_EQ(signIns, 1);
    EXPECT_TRUE(refreshes.isEmpty());
}

TEST_F(AccountPaneTest, EachAppearanceRefreshesOnceAndHidingCancels)
{
    auto pane = makePane();
    EXPECT_TRUE(refreshes.isEmpty()) << "nothing before it is shown";
    pane->show();
    ASSERT_EQ(refreshes.size(), 1);
    EXPECT_FALSE(refreshes[0].isCancelled());
    // This address is the harness's default identity user, since no profile was set.
    EXPECT_EQ(pane->emailLabel()->text(), "ada@example.com");

    // Hiding cancels the token of the refresh that the show started.
    pane->hide();
    EXPECT_TRUE(refreshes[0].isCancelled());
    // Showing again starts a new refresh with its own uncancelled token, not the old one.
    pane->show();
    ASSERT_EQ(refreshes.size(), 2);
    EXPECT_FALSE(refreshes[1].isCancelled());

    // Signing out turns the details into the prompt (the refresh goes with them); signing in
    // brings them back into view with a refresh of their own.
    h.setUser(std::nullopt);
    EXPECT_TRUE(refreshes[1].isCancelled());
    ASSERT_TRUE(pane->prompt());
    h.setUser(IdentityClient::User{"uid-2", QStringLiteral("bob@example.com"), std::nullopt});
    ASSERT_TRUE(pane->details());
    // The third refresh comes from signing in, without another show.
    EXPECT_EQ(refreshes.size(), 3);
    EXPECT_EQ(pane->emailLabel()->text(), "bob@example.com");
}

TEST_F(AccountPaneTest, EverySignOutPressStartsASignOut)
{
    auto pane = makePane();
    pane->show();
    QTest::mouseClick(pane->signOutButton(), Qt::LeftButton);
    QTest::mouseClick(pane->signOutButton(), Qt::LeftButton);
    EXPECT_EQ(signOuts, 2);
    // The pane switches only when the identity user changes. Two presses start two sign-outs, and
    // the details stay in place.
    EXPECT_TRUE(pane->details()) << "the details stay until the identity user goes";
}

TEST_F(AccountPaneTest, ASignOutTheKeyringStoppedIsSaidUntilTheNextPress)
{
    auto pane = makePane();
    pane->show();
    pane->showSignOutFailure(QStringLiteral("Your keyring is locked."));
    ASSERT_TRUE(pane->signOutFailureLabel());
    EXPECT_TRUE(pane->signOutFailureLabel()->isVisible());
    EXPECT_EQ(pane->signOutFailureLabel()->text(), "Your keyring is locked.");
    QTest::mouseClick(pane->signOutButton(), Qt::LeftButton);
    // The next press of the button hides the failure text before the new sign-out runs.
    EXPECT_FALSE(pane->signOutFailureLabel()->isVisible());
}
