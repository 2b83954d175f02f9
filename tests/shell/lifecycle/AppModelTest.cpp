/*
 * Tests AppModel through AppModelHarness, whose fakes stand in for accessibility trust, settings,
 * the keyring, identity, global hotkeys, the pointer and a manual scheduler, and whose trace
 * records the start steps. Each test sets up the fakes, builds the model lazily through app(),
 * calls start() or a single action, then advances the fake scheduler and settles queued work
 * before checking the model, the fakes and the trace. The tests cover the start order, the set-up
 * window decision table, trust polling, the icon and shortcut settings, hotkey suspension, panel
 * placement, sign-out failures and session refresh cancellation.
 */
#include "shell/lifecycle/AppModelHarness.h"

#include "core/auth/KeychainError.h"
#include "net/RestIdentityError.h"
#include "shell/signin/LoginWindowController.h"
#include "shell/lifecycle/SetupWindowController.h"
#include "shell/settings/ShortcutStore.h"

#include <QTest>
#include <gtest/gtest.h>

namespace brevilox::test {
namespace {

using namespace std::chrono_literals;
using Shortcut = HotkeyManager::Shortcut;

// A non-default chord used throughout; the view model shows it as "Alt+Super+Space", not the third
// field, and the refusal cases mark Alt|Meta|Space as taken to block it.
const Shortcut kSpace{Qt::Key_Space, Qt::AltModifier | Qt::MetaModifier, QStringLiteral("⌥⌘Space")};

// Mixes the gtest fixture with the harness so each test body reaches the fakes and app() as plain
// members.
class AppModelTest : public ::testing::Test, public AppModelHarness {
protected:
    // Runs the clock until the panel's show got through (or gives up).
    bool waitForPanel(bool shown)
    {
        // 200 steps of 10 ms allow up to 2 s of fake time; processEvents after each step lets
        // queued Qt calls, such as a deferred show, run before the next check.
        for (int step = 0; step < 200; ++step) {
            if (app().panelController().panel().isShown() == shown) {
                return true;
            }
            scheduler.advance(10ms);
            QCoreApplication::processEvents();
        }
        return false;
    }
};

TEST_F(AppModelTest, StartRunsItsStepsInOrder)
{
    accessibility.trusted = true;
    defaults.setLoggedIn(true);
    identity.user = IdentityClient::User{QStringLiteral("uid-7"), QStringLiteral("ada@example.com"), std::nullopt};
    // The first app() call creates the model, so an empty trace here means construction runs none
    // of the traced start steps.
    app();
    EXPECT_TRUE(trace.isEmpty()) << "creation only reads settings and builds objects";
    EXPECT_FALSE(app().hasSelectionWatcher());

    // Trusted and marked as logged in, so start runs every step, including the selection watcher
    // and the identify step.
    app().start();
    settle();

    // The user is identified once the stored session is known to be theirs.
    EXPECT_EQ(trace, QStringList({"language", "analytics", "hotkey M ok", "watcher built", "identify uid-7"}));
    EXPECT_TRUE(app().isStarted());
    EXPECT_TRUE(app().isHotkeyRegistered());
    EXPECT_TRUE(app().selectionWatcher().isRunning());
    EXPECT_EQ(identity.idTokenCalls, 1) << "the session refresh asked for the user's token";
    // Trust was already granted, so no poll timer is created.
    EXPECT_FALSE(app().hasTrustTimer());
    EXPECT_TRUE(app().isSetupCompleted());
}

TEST_F(AppModelTest, WithoutAnIdentityUserNothingIsIdentifiedOrRefreshed)
{
    // Marks the default Ctrl+Alt+M chord as taken, so its registration is refused; identity has no
    // user, so no identify step and no token request follow.
    hotkeys.inner.taken.append(Qt::ControlModifier | Qt::AltModifier | Qt::Key_M);
    app().start();
    settle();
    EXPECT_FALSE(trace.join(' ').contains("identify"));
    EXPECT_EQ(identity.idTokenCalls, 0);
    EXPECT_FALSE(app().isHotkeyRegistered()) << "a refused hotkey is published, not retried";
    EXPECT_FALSE(app().selectionWatcher().isRunning()) << "untrusted";
}

// Each row builds its own AppModelHarness, so rows share no state. In every row the window shows
// exactly when setup ends up not completed. Completion holds when it was already stored, or when
// the user is signed in (Mark or Token) and trusted. For example, row {false, Mark, false} stays
// incomplete and shows the window because trust is missing.
TEST_F(AppModelTest, SetupCheckTable)
{
    // locked, broken: the keyring cannot answer (a locked one, or no Secret Service at all).
    // orphan: a token without its user (a new settings folder): dropped, so no session.
    enum class SignedIn { No, Mark, Token, Locked, Broken, Orphan };
    struct Case {
        bool completed;
        SignedIn signedIn;
        bool trusted;
        bool expectCompleted;
        bool expectWindow;
    };
    const QList<Case> cases = {
        {true, SignedIn::No, false, true, false},
        {true, SignedIn::Mark, true, true, false},
        {false, SignedIn::Mark, true, true, false},
        {false, SignedIn::Token, true, true, false},
        {false, SignedIn::Mark, false, false, true},
        {false, SignedIn::Token, false, false, true},
        {false, SignedIn::No, true, false, true},
        {false, SignedIn::No, false, false, true},
        // A keyring that cannot answer is no session: the first start shows its window.
        {false, SignedIn::Locked, true, false, true},
        {false, SignedIn::Broken, true, false, true},
        {false, SignedIn::Orphan, true, false, true},
    };
    for (const Case &c : cases) {
        AppModelHarness fixture;
        if (c.completed) {
            fixture.standard.setBool(AppModel::kSetupCompletedKey, true);
        }
        // Only Mark sets the logged-in flag; Token, Locked and Orphan store a keyring token
        // instead.
        fixture.defaults.setLoggedIn(c.signedIn == SignedIn::Mark);
        if (c.signedIn == SignedIn::Token || c.signedIn == SignedIn::Locked || c.signedIn == SignedIn::Orphan) {
            fixture.secrets.inner.items.insert(KeychainManager::kAccount, "token");
        }
        // Every case except No and Orphan has an identity user, so Orphan is a token with no user,
        // and Broken is a user with a failing keyring read.
        if (c.signedIn != SignedIn::No && c.signedIn != SignedIn::Orphan) {
            fixture.identity.user = IdentityClient::User{QStringLiteral("uid-7"), std::nullopt, std::nullopt};
        }
        fixture.secrets.inner.locked = c.signedIn == SignedIn::Locked;
        if (c.signedIn == SignedIn::Broken) {
            fixture.secrets.inner.failNextRead();
        }
        fixture.accessibility.trusted = c.trusted;
        // Connected before start, so a request made during start is counted.
        int setupShows = 0;
        QObject::connect(&fixture.app().setupController(), &SetupWindowController::showRequested,
                         [&setupShows] { ++setupShows; });
        fixture.app().start();
        fixture.settle();
        const QString label = QStringLiteral("completed %1 signedIn %2 trusted %3")
                                  .arg(c.completed).arg(int(c.signedIn)).arg(c.trusted);
        EXPECT_EQ(fixture.app().isSetupCompleted(), c.expectCompleted) << label.toStdString();
        // The stored value must match the in-memory flag, with an absent key read as false.
        EXPECT_EQ(fixture.standard.boolValue(AppModel::kSetupCompletedKey).value_or(false), c.expectCompleted)
            << label.toStdString();
        EXPECT_EQ(setupShows > 0, c.expectWindow) << label.toStdString();
        if (c.signedIn == SignedIn::Orphan) {
            EXPECT_FALSE(fixture.secrets.inner.items.contains(KeychainManager::kAccount)) << "the orphan token goes";
        }
    }
}

// The keyring answers only after 50 ms, and setup is marked complete before that answer arrives.
TEST_F(AppModelTest, SetupFinishedDuringTheKeychainWaitShowsNoWindow)
{
    secrets.scheduler = &scheduler;
    secrets.latency = 50ms;
    secrets.inner.items.insert(KeychainManager::kAccount, "token");
    app().start();
    app().markSetupCompleted(); // the set-up window of another path finished meanwhile
    // 100 ms passes the 50 ms latency, so the delayed read has answered by the time of the check.
    scheduler.advance(100ms);
    settle();
    EXPECT_FALSE(app().hasSetupController());
}

TEST_F(AppModelTest, TrustPollRunsUntilTrustedThenStopsForGood)
{
    // Untrusted at start, so a trust poll timer runs and the watcher stays stopped.
    app().start();
    settle();
    EXPECT_TRUE(app().hasTrustTimer());
    EXPECT_FALSE(app().selectionWatcher().isRunning());

    int published = 0;
    QObject::connect(&app(), &AppModel::isAccessibilityTrustedChanged, [&] { ++published; });
    scheduler.advance(2000ms);
    EXPECT_EQ(published, 0) << "an unchanged trust is not announced again";
    EXPECT_TRUE(app().hasTrustTimer());

    accessibility.trusted = true;
    // Trust granted at 2000 ms is still unseen at 3999 ms and seen at 4000 ms, so the polls fall
    // on 2000 ms ticks.
    scheduler.advance(1999ms);
    EXPECT_FALSE(app().isAccessibilityTrusted());
    scheduler.advance(1ms);
    EXPECT_TRUE(app().isAccessibilityTrusted());
    EXPECT_EQ(published, 1);
    // The first trusted poll stops the timer and starts the watcher.
    EXPECT_FALSE(app().hasTrustTimer());
    EXPECT_TRUE(app().selectionWatcher().isRunning());

    // Withdrawn later: not noticed, never polled again.
    accessibility.trusted = false;
    published = 0;
    // With the timer gone, losing trust over 10 s is never announced and the model keeps reporting
    // trusted.
    scheduler.advance(10s);
    EXPECT_EQ(published, 0);
    EXPECT_TRUE(app().isAccessibilityTrusted());
}

TEST_F(AppModelTest, TrustedAtStartSchedulesNoTimer)
{
    accessibility.trusted = true;
    // Counts the scheduled tasks before start; start must not add a repeating poll.
    const std::size_t before = scheduler.pendingCount();
    app().start();
    EXPECT_FALSE(app().hasTrustTimer());
    EXPECT_TRUE(app().isAccessibilityTrusted());
    EXPECT_LE(scheduler.pendingCount(), before) << "nothing repeating was scheduled";
}

TEST_F(AppModelTest, TrustGrantedWithTheIconOffLeavesTheWatcherStoppedUntilTheIconIsOn)
{
    app().setShowsSelectionIcon(false);
    app().start();
    accessibility.trusted = true;
    // One poll tick sees trust and stops the timer, but with the icon off the watcher is not
    // started.
    scheduler.advance(2000ms);
    EXPECT_FALSE(app().hasTrustTimer());
    EXPECT_FALSE(app().selectionWatcher().isRunning());
    // Turning the icon on is enough to start the watcher once trust is known.
    app().setShowsSelectionIcon(true);
    EXPECT_TRUE(app().selectionWatcher().isRunning());
}

TEST_F(AppModelTest, IconSettingIsStoredAsAbsentOrFalse)
{
    accessibility.trusted = true;
    app().setShowsSelectionIcon(false);
    // Off is written as an explicit false.
    EXPECT_EQ(standard.boolValue(AppModel::kSelectionIconKey), std::optional<bool>(false));
    EXPECT_FALSE(app().showsSelectionIcon());
    app().setShowsSelectionIcon(true);
    EXPECT_FALSE(standard.contains(AppModel::kSelectionIconKey)) << "on is stored as absence, never true";
    // Before start the watcher stays stopped even with trust and the icon on; start then runs it.
    EXPECT_FALSE(app().selectionWatcher().isRunning()) << "not started yet";
    app().start();
    EXPECT_TRUE(app().selectionWatcher().isRunning());
}

TEST_F(AppModelTest, StoredStateIsReadAtCreation)
{
    // Written before the first app() call, so the model picks them up while it is being
    // constructed.
    ShortcutStore::save(kSpace, standard);
    standard.setBool(AppModel::kSelectionIconKey, false);
    standard.setBool(AppModel::kSetupCompletedKey, true);
    EXPECT_EQ(app().currentShortcut(), kSpace);
    EXPECT_EQ(app().viewModel().shortcutDisplay(), QStringLiteral("Alt+Super+Space"));
    EXPECT_FALSE(app().showsSelectionIcon());
    EXPECT_TRUE(app().isSetupCompleted());
}

TEST_F(AppModelTest, UpdateShortcutBeforeStartStoresWithoutRegistering)
{
    // Before start the update is accepted and stored, but nothing is registered.
    EXPECT_TRUE(app().updateShortcut(kSpace));
    EXPECT_EQ(hotkeys.registeredCount(), 0);
    EXPECT_EQ(ShortcutStore::load(standard), kSpace);
    app().start();
    // start registers the stored Space chord rather than the default.
    EXPECT_EQ(trace.filter("hotkey").constFirst(), QStringLiteral("hotkey Space ok"));
}

TEST_F(AppModelTest, UpdateShortcutAcceptedOrRefused)
{
    app().start();
    EXPECT_TRUE(app().updateShortcut(kSpace));
    EXPECT_TRUE(app().isHotkeyRegistered());
    EXPECT_EQ(app().currentShortcut(), kSpace);
    EXPECT_EQ(ShortcutStore::load(standard), kSpace);
    EXPECT_EQ(app().viewModel().shortcutDisplay(), QStringLiteral("Alt+Super+Space"));

    // Refused: the old chord is registered again, nothing stored.
    const Shortcut taken{Qt::Key_A, Qt::ControlModifier, QStringLiteral("⌃A")};
    // The taken entry is the modifier and key combined, matching how press() and registration
    // compare chords.
    hotkeys.inner.taken.append(Qt::ControlModifier | Qt::Key_A);
    trace.clear();
    EXPECT_FALSE(app().updateShortcut(taken));
    // The new chord is tried and refused, then the old chord is registered again.
    EXPECT_EQ(trace, QStringList({"hotkey A refused", "hotkey Space ok"}));
    EXPECT_TRUE(app().isHotkeyRegistered());
    EXPECT_EQ(app().currentShortcut(), kSpace);
    EXPECT_EQ(ShortcutStore::load(standard), kSpace);

    // Refused while the old one was taken meanwhile too: nothing is registered.
    hotkeys.inner.taken.append(Qt::AltModifier | Qt::MetaModifier | Qt::Key_Space);
    EXPECT_FALSE(app().updateShortcut(taken));
    EXPECT_FALSE(app().isHotkeyRegistered());

    // Back to the default: the stored key goes away.
    EXPECT_TRUE(app().updateShortcut(ShortcutStore::defaultShortcut()));
    EXPECT_FALSE(standard.contains(ShortcutStore::kKey));
}

TEST_F(AppModelTest, SuspendAndResumeTheHotkey)
{
    // Before start both calls do nothing and no chord is registered.
    app().suspendHotkey(); // before start: nothing to do
    app().resumeHotkey();
    EXPECT_EQ(hotkeys.registeredCount(), 0);

    app().start();
    // Suspending unregisters the chord but leaves the published registered flag unchanged.
    app().suspendHotkey();
    EXPECT_EQ(hotkeys.registeredCount(), 0);
    EXPECT_TRUE(app().isHotkeyRegistered()) << "left as it was";
    // Resuming while the chord is taken publishes the failure.
    hotkeys.inner.taken.append(Qt::ControlModifier | Qt::AltModifier | Qt::Key_M);
    app().resumeHotkey();
    EXPECT_FALSE(app().isHotkeyRegistered());
    hotkeys.inner.taken.clear();
    // A later resume retries, and after the earlier failure exactly one registration remains.
    app().resumeHotkey();
    EXPECT_TRUE(app().isHotkeyRegistered());
    EXPECT_EQ(hotkeys.registeredCount(), 1);
}

TEST_F(AppModelTest, HotkeyTogglesThePanelAndTheWatcherFollows)
{
    accessibility.trusted = true;
    defaults.setLoggedIn(true);
    app().start();
    // The fake pointer; the panel corner (560, 416) is the pointer offset by (-40, +16).
    mouse = QPointF(600, 400);
    ASSERT_TRUE(hotkeys.inner.press(Qt::Key_M, Qt::ControlModifier | Qt::AltModifier));
    ASSERT_TRUE(waitForPanel(true));
    EXPECT_EQ(app().panelController().panel().frame().topLeft(), QPointF(560, 416)) << "placed at the pointer";
    EXPECT_TRUE(app().selectionWatcher().isPanelOpen());

    // A second press closes the panel and marks it closed in the watcher too.
    ASSERT_TRUE(hotkeys.inner.press(Qt::Key_M, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_FALSE(app().panelController().panel().isShown());
    EXPECT_FALSE(app().selectionWatcher().isPanelOpen());
}

// The panel set-up opens as it closes reads no selection; the hotkey over it opens the panel at the
// pointer for the selection instead of closing it, and is the toggle again from then on.
TEST_F(AppModelTest, TheHotkeyOverSetupsPanelOpensThePanelForTheSelection)
{
    accessibility.trusted = true;
    defaults.setLoggedIn(true);
    app().start();
    // The same (-40, +16) offset from (300, 200) gives the corner (260, 216).
    app().openPanelAfterSetup(QPointF(300, 200));
    ASSERT_TRUE(waitForPanel(true));
    const quint64 setupsSession = app().panelController().sessionID();
    ASSERT_EQ(app().panelController().panel().frame().topLeft(), QPointF(260, 216));

    mouse = QPointF(600, 400);
    ASSERT_TRUE(hotkeys.inner.press(Qt::Key_M, Qt::ControlModifier | Qt::AltModifier));
    ASSERT_TRUE(waitForPanel(true));
    settle();
    EXPECT_TRUE(app().panelController().panel().isShown());
    // The hotkey opens a new panel session rather than closing the one set-up opened.
    EXPECT_GT(app().panelController().sessionID(), setupsSession);
    EXPECT_EQ(app().panelController().panel().frame().topLeft(), QPointF(560, 416)) << "placed at the pointer";

    // From here on the hotkey toggles again, so this press closes.
    ASSERT_TRUE(hotkeys.inner.press(Qt::Key_M, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_FALSE(app().panelController().panel().isShown());
}

TEST_F(AppModelTest, OpeningBeforeStartBuildsAStoppedWatcher)
{
    accessibility.trusted = true;
    // Toggling before start builds the watcher on demand, so it records the open panel without
    // running.
    app().togglePanel();
    EXPECT_TRUE(app().hasSelectionWatcher());
    EXPECT_TRUE(app().selectionWatcher().isPanelOpen());
    EXPECT_FALSE(app().selectionWatcher().isRunning());
}

TEST_F(AppModelTest, IconOpensThePanelJustBelowTheIcon)
{
    accessibility.trusted = true;
    defaults.setLoggedIn(true);
    // Icon at (300, 200), 32 × 32: the point is (340, 224), so the panel's corner is (300, 240).
    emit app().floatingIcon().openRequested(QRectF(300, 200, 32, 32), true);
    ASSERT_TRUE(waitForPanel(true));
    EXPECT_EQ(app().panelController().panel().frame().topLeft(), QPointF(300, 240));
}

// A sign-out that the keyring stopped leaves the user signed in and says why; any other failure is
// dropped, as before.
TEST_F(AppModelTest, ASignOutStoppedByTheKeyringIsSaidOthersAreDropped)
{
    // failure is what the fake sign-out throws; said is the list of messages expected on
    // signOutFailed.
    struct Case {
        const char *name;
        std::exception_ptr failure;
        QStringList said;
    };
    // Keyring locked maps to the Locked keychain text, any other keyring error maps to Failed, and
    // a network error says nothing.
    const QList<Case> cases{
        {"locked", std::make_exception_ptr(RestIdentityError(RestIdentityError::Kind::KeyringLocked)),
         {KeychainError(KeychainError::Kind::Locked).description()}},
        {"no keyring", std::make_exception_ptr(RestIdentityError(RestIdentityError::Kind::KeyringError)),
         {KeychainError(KeychainError::Kind::Failed).description()}},
        {"service down", std::make_exception_ptr(RestIdentityError(RestIdentityError::Kind::NetworkError)), {}},
    };
    for (const Case &c : cases) {
        AppModelHarness fixture;
        fixture.identity.user = IdentityClient::User{QStringLiteral("uid-1"), std::nullopt, std::nullopt};
        fixture.identity.signOutFailure = c.failure;
        QStringList said;
        QObject::connect(&fixture.app(), &AppModel::signOutFailed, [&](const QString &message) { said << message; });
        fixture.app().signOut();
        fixture.settle();
        EXPECT_EQ(said, c.said) << c.name;
        // In every case the failed sign-out leaves the user in place.
        EXPECT_TRUE(fixture.identity.currentUser()) << c.name;
    }
}

TEST_F(AppModelTest, SignOutAndRequestLoginReachTheirTargets)
{
    identity.user = IdentityClient::User{QStringLiteral("uid-1"), std::nullopt, std::nullopt};
    app().signOut();
    settle();
    // signOut reaches the identity client exactly once.
    EXPECT_EQ(identity.signOutCalls, 1);

    app().viewModel().requestLogin();
    // requestLogin on the view model shows the login window once.
    EXPECT_EQ(app().loginController().showCount(), 1);
}

} // namespace
} // namespace brevilox::test

namespace brevilox::test {

TEST_F(AppModelTest, ARefreshCancelledBeforeItStartsAsksForNothing)
{
    // The user id is given as a plain string literal, unlike the QStringLiteral ids elsewhere.
    identity.user = IdentityClient::User{"uid-7", QStringLiteral("ada@example.com"), std::nullopt};
    CancellationToken cancelled;
    cancelled.cancel();
    // waitFor blocks until the refresh coroutine ends; a token cancelled beforehand means no id
    // token is requested.
    QCoro::waitFor(app().refreshSession(cancelled));
    EXPECT_EQ(identity.idTokenCalls, 0);
    // A fresh token lets the refresh run, and it asks for the token exactly once.
    QCoro::waitFor(app().refreshSession(CancellationToken()));
    EXPECT_EQ(identity.idTokenCalls, 1);
}

} // namespace brevilox::test
