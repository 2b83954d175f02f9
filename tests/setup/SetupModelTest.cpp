#include "setup/SetupFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brevilox {
namespace {

using namespace std::chrono_literals;
using Phase = SetupAccessCheck::Phase;
using test::SetupFixture;

TEST(SetupModelTest, EnteringPagesLogsStepsAndCompletesOnEveryEntryOfAllSet)
{
    SetupFixture f;
    f.build(SetupFacts::atStart(true, true));
    f.forward();
    EXPECT_EQ(f.model->page(), SetupPage::TutorialMenuBar);
    f.forward();
    f.forward();
    EXPECT_EQ(f.model->page(), SetupPage::AllSet);
    f.forward(); // nothing after the end
    EXPECT_EQ(f.model->page(), SetupPage::AllSet);
    f.backward();
    f.forward();
    EXPECT_EQ(f.completed, 2);
    EXPECT_EQ(f.steps, (std::vector<SetupPage>{SetupPage::Welcome, SetupPage::TutorialMenuBar,
                                                SetupPage::TutorialHighlight, SetupPage::AllSet,
                                                SetupPage::TutorialHighlight, SetupPage::AllSet}));
}

TEST(SetupModelTest, SignInMovesOnAndBackSkipsTheSignInPage)
{
    SetupFixture f;
    f.keychainDelay = 50ms;
    f.trusted = true;
    f.buildNow();
    f.login->succeed(); // not on the sign-in page: nothing
    f.scheduler.advance(50ms);
    EXPECT_EQ(f.model->page(), SetupPage::Welcome);
    f.forward();
    ASSERT_EQ(f.model->page(), SetupPage::Login);
    EXPECT_FALSE(f.model->canGoBack() && f.login->isLoading());
    f.login->set(true, false);
    EXPECT_FALSE(f.model->canGoBack()); // a sign-in runs
    f.signedIn = true;
    f.login->succeed();
    f.scheduler.advance(50ms);
    EXPECT_EQ(f.model->page(), SetupPage::LoggedIn);
    f.backward();
    EXPECT_EQ(f.model->page(), SetupPage::Welcome);
    EXPECT_FALSE(f.model->canGoBack());
}

TEST(SetupModelTest, StepsNeverInterleaveAndLookAgainAfterTheKeychain)
{
    SetupFixture f;
    f.keychainDelay = 100ms;
    f.build(SetupFacts::atStart(true, true));
    // A double click on Continue while the keychain answers moves one page.
    f.model->advance();
    f.model->advance();
    EXPECT_TRUE(f.model->isStepping());
    EXPECT_EQ(f.model->page(), SetupPage::Welcome); // nothing moves before the answer
    f.scheduler.advance(100ms);
    EXPECT_EQ(f.model->page(), SetupPage::TutorialMenuBar);
    // A Back asked for while a Continue waits is dropped too.
    f.model->advance();
    f.model->back();
    f.scheduler.advance(100ms);
    EXPECT_EQ(f.model->page(), SetupPage::TutorialHighlight);
    // The window closes while a step waits: the step does nothing when the answer comes.
    f.model->advance();
    f.model->close();
    f.scheduler.advance(100ms);
    EXPECT_EQ(f.model->page(), SetupPage::TutorialHighlight);
    EXPECT_EQ(f.completed, 0);
    // The model goes away while a step waits: the answer finds nothing to touch.
    SetupFixture g;
    g.keychainDelay = 100ms;
    g.build(SetupFacts::atStart(true, true));
    g.model->advance();
    g.model.reset();
    g.scheduler.advance(100ms);
    EXPECT_TRUE(g.steps.size() == 1);
}

TEST(SetupModelTest, PollRunsOnlyOnThePermissionPageAndFindsTrust)
{
    SetupFixture f;
    f.signedIn = true;
    f.buildNow();
    EXPECT_EQ(f.scheduler.pendingCount(), 0u);
    f.forward();
    f.forward();
    ASSERT_EQ(f.model->page(), SetupPage::Accessibility);
    EXPECT_TRUE(f.model->isPolling());
    EXPECT_FALSE(f.model->canAdvance());
    f.forward(); // Continue is disabled until the check passed
    EXPECT_EQ(f.model->page(), SetupPage::Accessibility);
    f.scheduler.advance(3s);
    EXPECT_EQ(f.model->check().phase, Phase::Idle);
    f.trusted = true; // the user turns the switch on
    f.scheduler.advance(1s);
    EXPECT_EQ(f.model->check().phase, Phase::Checked);
    EXPECT_EQ(f.broughtToFront, 1);
    EXPECT_FALSE(f.model->isPolling()); // the advance pause stops the poll
    EXPECT_TRUE(f.model->hasAdvanceTimer());
    f.scheduler.advance(999ms);
    EXPECT_EQ(f.model->page(), SetupPage::Accessibility);
    f.scheduler.advance(1ms);
    EXPECT_EQ(f.model->page(), SetupPage::AccessGranted);
    EXPECT_EQ(f.scheduler.pendingCount(), 0u); // no timer off the permission page
    f.model->pollTick(); // a stray tick elsewhere does nothing
    EXPECT_EQ(f.model->page(), SetupPage::AccessGranted);
}

TEST(SetupModelTest, CheckButtonNotYetThenTrusted)
{
    SetupFixture f;
    f.signedIn = true;
    f.build(SetupFacts::atStart(true, false));
    f.forward();
    ASSERT_EQ(f.model->page(), SetupPage::Accessibility);
    f.model->checkAccess();
    f.model->checkAccess(); // one check timer only
    EXPECT_EQ(f.model->check().phase, Phase::Checking);
    f.scheduler.advance(600ms);
    EXPECT_EQ(f.model->check(), (SetupAccessCheck{Phase::Idle, true}));
    EXPECT_TRUE(f.model->isPolling()); // a not-yet result keeps polling
    f.model->checkAccess();
    EXPECT_FALSE(f.model->check().showsNotYet); // hidden at once
    f.trusted = true;
    f.scheduler.advance(600ms); // the check (0.6 s) comes before the next poll tick
    EXPECT_EQ(f.model->check().phase, Phase::Checked);
    EXPECT_EQ(f.broughtToFront, 1);
    f.scheduler.advance(1s);
    EXPECT_EQ(f.model->page(), SetupPage::AccessGranted);
}

TEST(SetupModelTest, TrustLostAfterTheCheckStartsThePageOver)
{
    SetupFixture f;
    f.build(SetupFacts::atStart(true, false));
    f.forward();
    f.trusted = true;
    f.model->checkAccess();
    f.scheduler.advance(600ms);
    ASSERT_EQ(f.model->check().phase, Phase::Checked);
    f.trusted = false; // revoked during the pause
    f.forward();
    EXPECT_EQ(f.model->page(), SetupPage::Accessibility);
    EXPECT_EQ(f.model->check(), SetupAccessCheck());
    EXPECT_TRUE(f.model->isPolling());
    EXPECT_FALSE(f.model->hasAdvanceTimer());
}

TEST(SetupModelTest, BackDuringAPendingCheckCancelsItsTimers)
{
    SetupFixture f;
    f.build(SetupFacts::atStart(true, false));
    f.forward();
    f.model->checkAccess();
    f.backward();
    EXPECT_EQ(f.model->page(), SetupPage::Welcome);
    EXPECT_EQ(f.model->check(), SetupAccessCheck());
    EXPECT_EQ(f.scheduler.pendingCount(), 0u);
    f.trusted = true;
    f.scheduler.advance(5s); // the cancelled check never fires
    EXPECT_EQ(f.broughtToFront, 0);
    EXPECT_EQ(f.model->page(), SetupPage::Welcome);
    // Coming back shows the page in its first state; closing there stops everything.
    f.trusted = false;
    f.forward();
    f.model->checkAccess();
    f.model->close();
    EXPECT_EQ(f.scheduler.pendingCount(), 0u);
    f.trusted = true;
    f.scheduler.advance(5s);
    EXPECT_EQ(f.model->page(), SetupPage::Accessibility);
}

TEST(SetupModelTest, DelaysAreScaledAndANonFiniteScaleMeansNoDelay)
{
    EXPECT_EQ(SetupModel::scaledDelay(0.6, 1.0), 600ms);
    EXPECT_EQ(SetupModel::scaledDelay(1.0, 0.5), 500ms);
    EXPECT_EQ(SetupModel::scaledDelay(1.0, -2.0), 0ms);
    EXPECT_EQ(SetupModel::scaledDelay(1.0, std::numeric_limits<double>::quiet_NaN()), 0ms);
    EXPECT_EQ(SetupModel::scaledDelay(1.0, std::numeric_limits<double>::infinity()), 0ms);
    EXPECT_GT(SetupModel::scaledDelay(1.0, 1e300), 0ms);

    // With no delay the check fires on the next turn of the clock.
    SetupFixture f;
    f.build(SetupFacts::atStart(true, false), std::numeric_limits<double>::quiet_NaN());
    f.forward();
    f.trusted = true;
    f.model->checkAccess();
    EXPECT_EQ(f.model->check().phase, Phase::Checking);
    f.scheduler.runDue();
    EXPECT_EQ(f.model->page(), SetupPage::AccessGranted);
}

} // namespace
} // namespace brevilox
