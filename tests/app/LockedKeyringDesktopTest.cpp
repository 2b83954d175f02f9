// A locked login keyring of the real desktop session (gnome-keyring) at every place the session is
// asked about: at start, in the set-up and the panel's gate, at sign-out and at sign-in. Locked is
// its own outcome everywhere: nobody is signed out or in by it, nothing reports success while a
// token stays, and once the keyring is unlocked everything is as it was.
#include "base/SettingsStore.h"
#include "base/TimerScheduler.h"
#include "capture/PlatformCapabilityGate.h"
#include "core/analytics/AnalyticsManager.h"
#include "core/auth/AuthService.h"
#include "core/auth/KeychainManager.h"
#include "core/backend/DeviceManager.h"
#include "core/store/UserDefaultsManager.h"
#include "core/style/StyleService.h"
#include "core/auth/UserProfileManager.h"
#include "net/RestIdentityClient.h"
#include "net/RestIdentityError.h"
#include "panel/AccessGate.h"
#include "platform/linux/QtKeychainSecretStore.h"
#include "setup/SetupLiveFacts.h"

#include "fakes/FakeAnalyticsClient.h"
#include "fakes/FakeSystemInfo.h"
#include "support/CoroutineTestHelpers.h"
#include "support/LoopbackHttpServer.h"
#include "support/PasswordCollection.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>

namespace brevilox {
namespace {

using test::LoopbackHttpServer;
using Status = SecretStore::Result::Status;

// Reports the capability as granted, so the NeedsSignIn expected from AccessGate below cannot come
// from a missing platform capability.
class AlwaysGranted final : public PlatformCapabilityGate {
public:
    bool isGranted() const override { return true; }
};

// One run of the program's session services over the real keyring; a new one is a restart.
struct ProgramRun {
    // Members are built in declaration order, so system and analyticsClient exist before device
    // and analytics take them. The secret store, both settings stores and the scheduler belong to
    // the fixture and are shared, so a new ProgramRun sees whatever an earlier one stored. The
    // analytics lambda answers an empty string for every key.
    ProgramRun(const AppConfig &config, SecretStore &secrets, SettingsStore &group, SettingsStore &standard,
        Scheduler &scheduler)
        : identity(config, scheduler, secrets, standard), defaults(group), keychain(secrets, group),
          device(group, system, config), analytics(analyticsClient, config, [](const char *) { return QString(); }),
          profiles(group), style(defaults, identity, config, device, scheduler),
          auth(identity, defaults, keychain, style, profiles, device, analytics, config, scheduler)
    {
    }

    test::FakeSystemInfo system;
    test::FakeAnalyticsClient analyticsClient;
    // Takes both the keyring and the standard settings; the tests look for the user record under
    // kUserKey in standard and for the refresh token under kRefreshTokenAccount in the keyring.
    RestIdentityClient identity;
    UserDefaultsManager defaults;
    KeychainManager keychain;
    DeviceManager device;
    AnalyticsManager analytics;
    UserProfileManager profiles;
    StyleService style;
    AuthService auth;
};

// The server, keyring store, scheduler and settings files outlive every ProgramRun, which only
// holds references to them, so each run must be destroyed before the fixture.
class LockedKeyringDesktopTest : public ::testing::Test {
protected:
    LockedKeyringDesktopTest()
    {
        // Sign-in hands out id token "id-a" and refresh token "rt-keyring", while the token
        // endpoint answers "id-b". So an idToken() that yields "id-b" shows a refresh went out
        // with the stored refresh token.
        server.setDefault("/v1/accounts:signInWithIdp?key=k",
                          LoopbackHttpServer::Response::json(
                              200, R"({"localId":"uid-9","email":"e@example.com","idToken":"id-a",)"
                                   R"("refreshToken":"rt-keyring","expiresIn":"3600"})"));
        server.setDefault("/token?key=k", LoopbackHttpServer::Response::json(
                                              200, R"({"id_token":"id-b","expires_in":"3600","user_id":"uid-9"})"));
        // The backend session token "session-1" is what KeychainManager::kAccount is expected to
        // hold afterwards.
        server.setDefault("/initializeUserSession",
                          LoopbackHttpServer::Response::json(
                              200, R"({"success":true,"isNewUser":false,"accessToken":"session-1",)"
                                   R"("user":{"id":"b-9","email":"e@example.com","name":"E"},"timestamp":"t"})"));
        server.setDefault("/logoutUser", LoopbackHttpServer::Response::json(200, R"({"success":true})"));
        config.identityBaseURL = server.baseUrl().toString();
        // With the API key "k", a refresh request lands on "/token?key=k", the path registered
        // above.
        config.identityTokenURL = server.baseUrl().toString() + "/token";
        config.identityApiKey = "k";
        config.backendBaseURL = server.baseUrl().toString();
    }

    // Each call builds a fresh set of services over the same keyring and settings, which is how a
    // restart is modelled.
    std::unique_ptr<ProgramRun> start() { return std::make_unique<ProgramRun>(config, secrets, group, standard, scheduler); }

    // Signed in through the identity service and the backend, the keyring unlocked.
    void signIn(ProgramRun &run)
    {
        // The backend session is opened with "id-a", the id token the stubbed sign-in returned.
        const auto user = test::waitForSettled(run.identity.signInWithGoogle({"g-id", "g-access"}));
        ASSERT_TRUE(user.ok()) << user.failure().toStdString();
        const auto session = test::waitForSettled(
            run.auth.initializeUserSession("id-a", QStringLiteral("e@example.com"), std::nullopt, "google"));
        ASSERT_TRUE(session.ok()) << session.failure().toStdString();
    }

    // Reads the keyring entry directly through the fixture's store, so the checks see what
    // persisted, not what a service holds in memory.
    QByteArray stored(const QString &account) { return QCoro::waitFor(secrets.read(account)).data; }

    // Locking or unlocking the default collection affects every store here at once, as a locked
    // login keyring would.
    test::PasswordCollection collection; // the default collection, as a login keyring is
    LoopbackHttpServer server;
    AppConfig config = AppConfig::defaults();
    TimerScheduler scheduler;
    // The store name carries a fresh UUID for each fixture, so each test reads and writes under a
    // name no other test uses.
    QtKeychainSecretStore secrets{scheduler, "brevilox-locked-" + QUuid::createUuid().toString(QUuid::Id128)};
    QTemporaryDir dir;
    SettingsStore group{dir.filePath("group.json")};
    SettingsStore standard{dir.filePath("standard.json")};
};

TEST_F(LockedKeyringDesktopTest, AtStartTheUserStaysAsTheyWereAndNoGateCountsASession)
{
    {
        // Inside its own block, so the first run is destroyed before the keyring is locked and the
        // next start is a real restart.
        auto first = start();
        signIn(*first);
    }
    collection.lock();
    auto run = start(); // a restart with the login keyring locked
    ASSERT_TRUE(run->identity.currentUser());

    // The refresh fails because the keyring is locked, yet the user and the stored user record
    // must stay.
    const auto refreshed = test::waitForSettled(test::completion(run->auth.refreshSession()));
    ASSERT_FALSE(refreshed.ok());
    EXPECT_TRUE(run->identity.currentUser()) << "a locked keyring signs nobody out";
    EXPECT_TRUE(standard.contains(RestIdentityClient::kUserKey));

    // The set-up and the panel: a token nobody can read is no session, and nothing escapes.
    run->defaults.setLoggedIn(false);
    const auto signedIn = test::waitForSettled(SetupLiveFacts::isSignedIn(run->defaults, run->keychain));
    ASSERT_TRUE(signedIn.ok());
    EXPECT_FALSE(*signedIn.value);
    AlwaysGranted granted;
    const AccessGate gate{granted, run->defaults, run->keychain};
    const auto outcome = test::waitForSettled(gate.check());
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(*outcome.value, AccessGate::Outcome::NeedsSignIn);

    // After unlocking, the same run refreshes with no restart. It gets "id-b", and both tokens are
    // still as stored before the lock.
    collection.unlock();
    const auto afterUnlock = test::waitForSettled(run->identity.idToken());
    ASSERT_TRUE(afterUnlock.ok()) << afterUnlock.failure().toStdString();
    EXPECT_EQ(*afterUnlock.value, "id-b");
    EXPECT_EQ(stored(RestIdentityClient::kRefreshTokenAccount), "rt-keyring");
    EXPECT_EQ(stored(KeychainManager::kAccount), "session-1");
}

TEST_F(LockedKeyringDesktopTest, ASignOutWhileLockedDoesNotReportSuccessAndKeepsTheUser)
{
    auto run = start();
    signIn(*run);
    collection.lock();

    // Logout cannot remove tokens from a locked keyring, so it must fail and leave both services'
    // current user in place.
    const auto signedOut = test::waitForSettled(test::completion(run->auth.logout()));
    ASSERT_FALSE(signedOut.ok()) << "no success while the tokens stay";
    EXPECT_TRUE(run->identity.currentUser());
    EXPECT_TRUE(run->auth.currentUser());

    collection.unlock();
    // The refresh token survived the failed logout, so the next start restores the user.
    EXPECT_EQ(stored(RestIdentityClient::kRefreshTokenAccount), "rt-keyring");
    auto restarted = start();
    EXPECT_TRUE(restarted->identity.currentUser()) << "still signed in at the next start";

    // With the keyring open, logout succeeds and the refresh-token entry is gone (NotFound).
    const auto again = test::waitForSettled(test::completion(restarted->auth.logout()));
    ASSERT_TRUE(again.ok()) << again.failure().toStdString();
    EXPECT_FALSE(restarted->identity.currentUser());
    EXPECT_EQ(QCoro::waitFor(secrets.read(RestIdentityClient::kRefreshTokenAccount)).status, Status::NotFound);
}

TEST_F(LockedKeyringDesktopTest, ASignInWhileLockedSaysSoAndSignsNobodyIn)
{
    auto run = start();
    collection.lock();
    // Signing in against a locked keyring must fail with a message naming the lock. It must leave
    // no current user and no user record behind.
    const auto user = test::waitForSettled(run->identity.signInWithGoogle({"g-id", "g-access"}));
    ASSERT_FALSE(user.ok());
    EXPECT_NE(user.failure().indexOf(QStringLiteral("locked")), -1) << user.failure().toStdString();
    EXPECT_FALSE(run->identity.currentUser());
    EXPECT_FALSE(standard.contains(RestIdentityClient::kUserKey));
}

} // namespace
} // namespace brevilox
