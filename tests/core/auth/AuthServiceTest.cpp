/*
 * Exercises AuthService against fakes for the identity client, secret store, system info and
 * analytics, plus a real settings file in a temporary folder, a manual scheduler for time-outs and
 * a loopback HTTP server that plays the backend. The fixture builds the service lazily on first
 * use, so each test can shape identity, config and stored state beforehand. Async calls are
 * wrapped in TaskProbe and awaited by spinning the Qt event loop. Identity reports reach the
 * service through queued calls, so tests run the event loop before they check state. The groups
 * cover mirroring the identity user, the start-up restore decision, opening and refreshing a
 * session, profile sync and logout.
 */
#include "core/auth/AuthError.h"
#include "core/auth/AuthService.h"
#include "support/LogCapture.h"
#include "core/backend/NetworkError.h"
#include "base/TransportError.h"

#include "fakes/FakeAnalyticsClient.h"
#include "fakes/FakeIdentityClient.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeSystemInfo.h"
#include "support/CoroutineTestHelpers.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualScheduler.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <chrono>
#include <memory>
#include <ostream>
#include <thread>

namespace brevilox {

// Lets gtest print a UserProfile in failure messages as {id, name, email}, so a mismatch in
// EXPECT_EQ shows the three fields instead of raw bytes.
inline void PrintTo(const UserProfile &p, std::ostream *os)
{
    *os << "{" << p.id.toStdString() << ", " << p.name.toStdString() << ", " << p.email.toStdString() << "}";
}

namespace {

using namespace std::chrono_literals;
using test::FakeIdentityClient;
using test::LoopbackHttpServer;
using test::TaskProbe;
using test::completion;
using Response = LoopbackHttpServer::Response;
using User = IdentityClient::User;

// Text that is not JSON, or whose top level is not an object, gives an empty QJsonObject, so a bad
// body fails the comparison instead of stopping the test.
QJsonObject parsed(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }

template<typename T>
bool finish(const TaskProbe<T> &probe)
{
    // Spins the event loop for up to 5000 ms and returns false on time-out; callers assert on it
    // so a hung task fails instead of blocking.
    return QTest::qWaitFor([&probe] { return probe.done(); }, 5000);
}

using Probe = TaskProbe<bool>;

// Lets queued calls (the identity listener's reports) run.
void processQueued() { QCoreApplication::processEvents(); }

// A complete successful answer that the other tests reuse, or break by removing or replacing keys.
// The "unknown" member checks that extra fields are ignored rather than rejected.
const QByteArray kSessionAnswer = R"({
    "success": true, "isNewUser": false, "accessToken": "session-1",
    "user": {"id": "backend-7", "email": "ada@example.com", "name": "Ada Lovelace"},
    "stylePreferences": {"tone": ["formal"], "translate": ["German"]},
    "timestamp": "2024-05-01T10:00:00Z", "unknown": {"ignored": true}})";

// Members are declared in dependency order because C++ initializes them in that order: store needs
// dir, the managers need store, and style needs defaults, identity, device and scheduler. The
// service owned in the private part is declared last, so it is destroyed before everything it was
// built from.
class AuthServiceTest : public ::testing::Test {
protected:
    // Identity starts with a signed-in user and an id token. The backend base URL points at the
    // loopback server, so every request the service sends lands there and can be inspected.
    AuthServiceTest()
    {
        identity.user = User{QStringLiteral("uid-1"), QStringLiteral("ada@example.com"), QStringLiteral("Ada")};
        identity.token = QStringLiteral("identity-token");
        config.backendBaseURL = server.baseUrl().toString();
    }

    // Builds the service only on first use. A test can therefore change config, identity or stored
    // settings first and have them seen at construction, for example an unusable backend address.
    AuthService &service()
    {
        if (!m_service) {
            m_service = std::make_unique<AuthService>(identity, defaults, keychain, style, profiles, device, analytics,
                                                      config, scheduler);
        }
        return *m_service;
    }
    // The next service() call builds a fresh instance. Table tests use this between cases, and the
    // listener test uses it to see the identity listener removed.
    void destroyService() { m_service.reset(); }

    // Queues one answer for the session endpoint and opens a session with fixed arguments.
    // EXPECT_TRUE rather than ASSERT keeps the probe returnable after a time-out, so callers still
    // decide what to check on threw().
    TaskProbe<InitializeUserSessionResponse> open(const QByteArray &answer, int status = 200)
    {
        server.enqueue("/initializeUserSession", Response::json(status, answer));
        TaskProbe<InitializeUserSessionResponse> probe(service().initializeUserSession(
            QStringLiteral("id-token-x"), QStringLiteral("ada@example.com"), QStringLiteral("Ada"),
            QStringLiteral("google")));
        EXPECT_TRUE(finish(probe));
        return probe;
    }

    // Runs logout to its end and returns what it printed.
    std::string logoutPrinting(Probe **probeOut = nullptr)
    {
        // The capture only records while it is alive, so it is created before logout starts and
        // read after the queued reports have run.
        test::LogCapture log;
        // The probe is held in a member, so the pointer handed out through probeOut stays valid
        // after this function returns. It lives until the next logout replaces it or the fixture
        // is destroyed.
        m_logout = std::make_unique<Probe>(completion(service().logout()));
        EXPECT_TRUE(finish(*m_logout));
        // Logout's effects on the identity user arrive as queued reports; running them here lets
        // callers check the final signed-out state.
        processQueued();
        if (probeOut) {
            *probeOut = m_logout.get();
        }
        return log.text();
    }

    // A signed-in session as a successful opening leaves it, plus settings that sign-out resets.
    void seedSession()
    {
        // Gives the fixture a stored token, the logged-in mark, a preferred language and style
        // preferences. The preferences are set in both the stored defaults and the live style
        // service, so tests can tell which of the two a sign-out resets.
        secrets.items.insert(KeychainManager::kAccount, "session-0");
        defaults.setLoggedIn(true);
        defaults.setPreferredLanguage(QStringLiteral("de"));
        StylePreferences preferences;
        preferences.gender = QStringLiteral("f");
        defaults.setStylePreferences(preferences);
        style.setPreferences(preferences);
    }

    // Nothing of a session opening was stored.
    void expectNothingStored(const std::string &context)
    {
        // Checks every place a session opening writes to: secret writes, the mark, the published
        // and the stored profile, the style preferences stamp and the live style preferences. The
        // context string tags each failure so table cases can be told apart.
        EXPECT_EQ(secrets.writes, 0) << context;
        EXPECT_FALSE(defaults.isLoggedIn()) << context;
        EXPECT_EQ(profiles.userProfile(), std::nullopt) << context;
        EXPECT_FALSE(store.contains(UserProfileManager::kKey)) << context;
        EXPECT_FALSE(store.contains(UserDefaultsManager::kStylePreferencesStamp)) << context;
        EXPECT_EQ(style.preferences(), StylePreferences()) << context;
    }

    // Owns the folder that holds the settings file; it must come before store, whose path is taken
    // from it.
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("group.com.brevilox.json"))};
    test::FakeSecretStore secrets;
    test::FakeSystemInfo system;
    test::FakeAnalyticsClient analyticsClient;
    FakeIdentityClient identity;
    AppConfig config = AppConfig::defaults();
    KeychainManager keychain{secrets, store};
    UserDefaultsManager defaults{store};
    DeviceManager device{store, system, AppConfig::defaults()};
    AnalyticsManager analytics{analyticsClient, AppConfig::defaults(), [](const char *) { return QString(); }};
    test::ManualScheduler scheduler;
    LoopbackHttpServer server;
    // Built after the members it takes, so it receives fully constructed objects.
    StyleService style{defaults, identity, AppConfig::defaults(), device, scheduler};
    UserProfileManager profiles{store};

private:
    // Empty until service() is first called, and reset by destroyService().
    std::unique_ptr<AuthService> m_service;
    std::unique_ptr<Probe> m_logout;
};

// --- the identity user mirror ---------------------------------------------------------------------

TEST_F(AuthServiceTest, SignedInIsTheIdentityUserWithTheirStoredSession)
{
    // The baseline counts listeners that others hold on the identity client. After the service is
    // destroyed, the count must fall back to it, which shows the service removes its own listener.
    // While a service is alive the count is one higher, as checked at the end of this test.
    const int others = identity.listenerCount(); // the style service follows the user too
    defaults.setLoggedIn(true);
    EXPECT_TRUE(service().isAuthenticated());
    EXPECT_EQ(service().currentUser(), identity.user);
    destroyService();
    EXPECT_EQ(identity.listenerCount(), others);

    defaults.setLoggedIn(false);
    // With the mark cleared, an identity user alone is mirrored as the current user but does not
    // count as authenticated.
    EXPECT_FALSE(service().isAuthenticated()) << "the user alone waits for the start's decision";
    EXPECT_EQ(service().currentUser(), identity.user);
    destroyService();

    identity.user.reset();
    defaults.setLoggedIn(true);
    EXPECT_FALSE(service().isAuthenticated());
    EXPECT_EQ(service().currentUser(), std::nullopt);
    EXPECT_EQ(identity.listenerCount(), others + 1);
}

// Each signal handler records the other property at the moment it fires. The expected list
// therefore proves the order: the user arrives first while still unauthenticated ("user:0"), and
// the flag turns on only after the opening, with the user already present ("flag:1").
TEST_F(AuthServiceTest, AReportedUserIsSignedInOnlyOnceTheirSessionIsOpen)
{
    identity.user.reset();
    QStringList changes;
    QObject::connect(&service(), &AuthService::currentUserChanged, [&] {
        changes << QStringLiteral("user:%1").arg(service().isAuthenticated());
    });
    QObject::connect(&service(), &AuthService::isAuthenticatedChanged, [&] {
        changes << QStringLiteral("flag:%1").arg(service().currentUser() ? 1 : 0);
    });

    // A user with no display name, to show the mirror takes the report as it is.
    const User grace{QStringLiteral("uid-2"), QStringLiteral("grace@example.com"), std::nullopt};
    identity.setUser(grace);
    EXPECT_EQ(service().currentUser(), std::nullopt) << "a report is applied by a queued call, not inside the listener";
    processQueued();
    EXPECT_EQ(service().currentUser(), grace);
    EXPECT_FALSE(service().isAuthenticated()) << "no backend session yet";

    // The opening is the only step between the two checks, so it is what turns the flag on.
    ASSERT_FALSE(open(kSessionAnswer).threw());
    EXPECT_TRUE(service().isAuthenticated());
    EXPECT_EQ(changes, (QStringList{QStringLiteral("user:0"), QStringLiteral("flag:1")}));
}

// A user who disappears loses the token, the mark and the keyboard count. Language and style
// preferences stay, because this is not a full sign-out.
TEST_F(AuthServiceTest, TheUserDisappearingEndsTheirBackendSession)
{
    seedSession();
    store.setInteger(UserDefaultsManager::kKeyboardAppliedCount, 3);
    ASSERT_TRUE(service().isAuthenticated());
    identity.setUser(std::nullopt);
    processQueued();
    // Token removal runs asynchronously, so the test waits on the secret store itself instead of a
    // fixed delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !secrets.items.contains(KeychainManager::kAccount); }, 5000));
    EXPECT_FALSE(service().isAuthenticated());
    EXPECT_EQ(service().currentUser(), std::nullopt);
    EXPECT_FALSE(defaults.isLoggedIn()) << "no surface may count the session of a user who is gone";
    EXPECT_FALSE(store.contains(UserDefaultsManager::kKeyboardAppliedCount));
    // Not a sign-out: the other settings stay.
    EXPECT_EQ(defaults.preferredLanguage(), QStringLiteral("de"));
    EXPECT_TRUE(defaults.stylePreferences());

    // Already signed out: a second "none" deletes nothing more.
    secrets.items.insert(KeychainManager::kAccount, "session-2");
    // The service is already signed out, so this second report must leave the token just
    // reinserted untouched. The short wait gives any wrong deletion time to run.
    identity.setUser(std::nullopt);
    processQueued();
    QTest::qWait(20);
    EXPECT_TRUE(secrets.items.contains(KeychainManager::kAccount));
}

TEST_F(AuthServiceTest, ASessionTheBackendEndsEndsTheSignedInState)
{
    seedSession();
    ASSERT_TRUE(service().isAuthenticated());
    // The service watches the stored session. Clearing it turns authentication off while the
    // identity user stays mirrored.
    defaults.clearSession(); // what the text-processing client does on a 401
    processQueued();
    EXPECT_FALSE(service().isAuthenticated());
    EXPECT_EQ(service().currentUser(), identity.user);
}

// The report is raised on a plain std::thread. The handler records which thread the signal fires
// on, and waiting with qWaitFor spins the UI event loop so the queued call can run there.
TEST_F(AuthServiceTest, AReportFromAnotherThreadIsAppliedOnTheUiThread)
{
    defaults.setLoggedIn(true);
    ASSERT_TRUE(service().isAuthenticated());
    bool onUiThread = false;
    QObject::connect(&service(), &AuthService::isAuthenticatedChanged,
                     [&] { onUiThread = QThread::currentThread() == qApp->thread(); });
    std::thread reporter([this] { identity.setUser(std::nullopt); });
    reporter.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service().isAuthenticated(); }, 5000));
    EXPECT_TRUE(onUiThread);
}

// The one decision at start: a whole stored session restores the user, a leftover is dropped, and
// a keyring that cannot answer drops nothing on a guess.
TEST_F(AuthServiceTest, RestoringDecidesWhatTheStoredSessionStandsFor)
{
    using SecretStatus = SecretStore::Result::Status;
    // One row per start-up state: whether an identity user, the mark and a token exist, and how
    // the keyring fails, if it does. The remaining fields are what must hold after the restore.
    struct Case {
        const char *name;
        bool user;
        bool mark;
        bool token;
        std::optional<SecretStatus> keyring; // a keyring that cannot answer, else it answers
        bool signedIn;                       // afterwards, everywhere
        bool userKept;
        bool markKept;
        bool tokenKept;
    };
    // For example, "user and mark (an empty session token)" restores the session although no token
    // exists, and the token stays absent. "user, keyring locked" keeps the user and the token but
    // is not signed in, because a keyring that cannot answer is not read as a missing token.
    const Case cases[] = {
        {"user, mark and token", true, true, true, std::nullopt, true, true, true, true},
        {"user and mark (an empty session token)", true, true, false, std::nullopt, true, true, true, false},
        {"user and token", true, false, true, std::nullopt, true, true, false, true},
        {"token without its user (a new settings folder)", false, false, true, std::nullopt, false, false, false, false},
        {"mark and token without their user", false, true, true, std::nullopt, false, false, false, false},
        {"user without a session", true, false, false, std::nullopt, false, false, false, false},
        {"nothing", false, false, false, std::nullopt, false, false, false, false},
        {"user, keyring locked", true, false, true, SecretStatus::Locked, false, true, false, true},
        {"no user, mark, keyring locked", false, true, true, SecretStatus::Locked, false, false, false, true},
        {"user, no keyring at all", true, false, false, SecretStatus::Missing, false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        secrets.items.clear();
        identity.signOutCalls = 0;
        // Each case sets its own identity user, so nothing is carried over from the case before.
        identity.user = c.user ? std::optional(User{QStringLiteral("uid-1"), QStringLiteral("ada@example.com"), std::nullopt})
                               : std::nullopt;
        defaults.setLoggedIn(c.mark);
        if (c.token) {
            secrets.items.insert(KeychainManager::kAccount, "session-0");
        }
        // Both flags are recomputed on every pass, so a locked or absent keyring applies only to
        // the case that names it.
        secrets.locked = c.keyring == SecretStatus::Locked;
        secrets.missing = c.keyring == SecretStatus::Missing;
        // Renewed on every pass rather than once, so the no-cache condition holds for each case
        // and not only for the first.
        store.setString(UserDefaultsManager::kAuthTokenStamp, QUuid::createUuid().toString()); // nothing cached
        // The restore itself succeeds in every row, including a locked or absent keyring; only
        // what it keeps differs.
        const auto restored = test::waitForSettled(completion(service().restoreSession()));
        processQueued();
        ASSERT_TRUE(restored.ok()) << restored.failure().toStdString();
        EXPECT_EQ(service().isAuthenticated(), c.signedIn);
        EXPECT_EQ(identity.user.has_value(), c.userKept);
        EXPECT_EQ(defaults.isLoggedIn(), c.markKept);
        EXPECT_EQ(secrets.items.contains(KeychainManager::kAccount), c.tokenKept);
        // Only the row with a leftover token, no user and a locked keyring reaches this. The token
        // survived the restore, so the test unlocks the keyring and reads the token once.
        if (!c.user && c.keyring == SecretStatus::Locked) {
            // Once the keyring answers, the leftover is deleted at the first read, never handed out.
            secrets.locked = false;
            const auto later = test::waitForSettled(keychain.getToken());
            ASSERT_TRUE(later.ok());
            EXPECT_EQ(*later.value, std::nullopt);
            EXPECT_FALSE(secrets.items.contains(KeychainManager::kAccount));
        }
        // A fresh service per case, since the restore decision runs against the state each case
        // prepared.
        destroyService();
    }
    // Clears both keyring failures so nothing after the loop, teardown included, sees them.
    secrets.locked = false;
    secrets.missing = false;
}

// setUser only queues the report. Destroying the service before the event loop runs means the
// report is dropped, and the token it would have removed stays.
TEST_F(AuthServiceTest, AReportPendingWhenTheServiceGoesAwayIsDropped)
{
    seedSession();
    service();
    identity.setUser(std::nullopt);
    destroyService();
    processQueued();
    QTest::qWait(20);
    EXPECT_TRUE(secrets.items.contains(KeychainManager::kAccount));
}

// --- opening a session ----------------------------------------------------------------------------

TEST_F(AuthServiceTest, SessionRequestCarriesTheIdTokenDeviceInfoAndEmptyStringsForAbsentValues)
{
    // The second case passes no e-mail or name and a provider padded with spaces and capitals. The
    // expected body below carries that provider exactly as passed, so the service does not
    // normalise it.
    struct Case {
        std::optional<QString> email;
        std::optional<QString> name;
        QString provider;
    };
    const Case cases[] = {
        {QStringLiteral("ada@example.com"), QStringLiteral("Ada"), QStringLiteral("apple")},
        {std::nullopt, std::nullopt, QStringLiteral(" Google ")},
    };
    // Counts requests so each pass proves exactly one request was sent per call.
    int sent = 0;
    for (const Case &c : cases) {
        server.enqueue("/initializeUserSession", Response::json(200, kSessionAnswer));
        TaskProbe<InitializeUserSessionResponse> probe(
            service().initializeUserSession(QStringLiteral("id-token-x"), c.email, c.name, c.provider));
        ASSERT_TRUE(finish(probe));
        ASSERT_FALSE(probe.threw());
        ASSERT_EQ(server.requests().size(), ++sent);
        const auto &request = server.requests().last();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/initializeUserSession");
        EXPECT_EQ(request.header("Authorization"), "Bearer id-token-x");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(request.header("X-Device-ID"), device.deviceId().toUtf8());
        EXPECT_EQ(request.header("X-App-Version"), device.appVersion().toUtf8());
        EXPECT_EQ(request.header("X-OS-Version"), device.osVersion().toUtf8());
        EXPECT_EQ(request.header("X-Device-Model"), device.deviceModel().toUtf8());
        // Absent e-mail and name become empty strings through value_or, matching what the service
        // sends. Device fields are read back from the same DeviceManager the service uses.
        const QJsonObject expected{
            {"email", c.email.value_or("")},
            {"name", c.name.value_or("")},
            {"provider", c.provider},
            {"deviceInfo", QJsonObject{{"deviceId", device.deviceId()},
                                       {"deviceModel", device.deviceModel()},
                                       {"osVersion", device.osVersion()},
                                       {"appVersion", device.appVersion()}}},
        };
        EXPECT_EQ(parsed(request.body), expected);
    }
}

// A successful opening writes four places: the token, the mark, the profile built from the
// answer's user, and the style preferences in both the defaults and the style service.
TEST_F(AuthServiceTest, ASuccessfulOpeningStoresTokenMarkProfileAndStylePreferences)
{
    const auto probe = open(kSessionAnswer);
    ASSERT_FALSE(probe.threw());
    const InitializeUserSessionResponse &answer = probe.value();
    EXPECT_TRUE(answer.success);
    EXPECT_FALSE(answer.isNewUser);
    EXPECT_EQ(answer.accessToken, QStringLiteral("session-1"));
    EXPECT_EQ(answer.timestamp, QStringLiteral("2024-05-01T10:00:00Z"));
    EXPECT_EQ(answer.error, std::nullopt);

    EXPECT_EQ(secrets.items.value(KeychainManager::kAccount), "session-1");
    EXPECT_TRUE(defaults.isLoggedIn());
    const UserProfile expected{QStringLiteral("backend-7"), QStringLiteral("Ada Lovelace"),
                               QStringLiteral("ada@example.com")};
    EXPECT_EQ(profiles.userProfile(), expected);
    // A second manager reading the same store sees the profile, so it was written to the file, not
    // only held in memory.
    EXPECT_EQ(UserProfileManager(store).userProfile(), expected) << "stored as well as published";
    StylePreferences preferences;
    // The answer's tone list of strings becomes options whose second member is empty.
    preferences.tone = QList<ModifierOption>{{QStringLiteral("formal"), std::nullopt}};
    preferences.translate = QStringList{QStringLiteral("German")};
    EXPECT_EQ(defaults.stylePreferences(), preferences);
    EXPECT_EQ(style.preferences(), preferences);
}

// The answer carries an empty access token. The test expects no secret write and the previously
// stored token left in place, while the rest of the opening still applies: the mark, the profile,
// and style preferences replaced by the answer's single gender value.
TEST_F(AuthServiceTest, AnEmptyTokenKeepsTheStoredOneAndStillOpensTheSession)
{
    secrets.items.insert(KeychainManager::kAccount, "session-0");
    const auto probe = open(R"({"success": true, "isNewUser": true, "accessToken": "",
        "user": {"id": "u", "email": "a@b.c", "name": "A"}, "stylePreferences": {"gender": "m"},
        "timestamp": "t"})");
    ASSERT_FALSE(probe.threw());
    EXPECT_EQ(secrets.writes, 0);
    EXPECT_EQ(secrets.items.value(KeychainManager::kAccount), "session-0");
    EXPECT_TRUE(defaults.isLoggedIn());
    EXPECT_TRUE(profiles.userProfile());
    EXPECT_EQ(style.preferences().gender, QStringLiteral("m"));
}

// Both an absent key and an explicit null mean "no preferences", not "clear them". An unchanged
// stamp shows nothing was rewritten.
TEST_F(AuthServiceTest, AnAnswerWithoutStylePreferencesLeavesThemAsTheyWere)
{
    StylePreferences before;
    before.gender = QStringLiteral("f");
    defaults.setStylePreferences(before);
    style.setPreferences(before);
    const auto stamp = store.stringValue(UserDefaultsManager::kStylePreferencesStamp);

    for (const QByteArray &answer : {QByteArray(R"({"success":true,"isNewUser":false,"accessToken":"s",
                                         "user":{"id":"u","email":"a@b.c","name":"A"},"timestamp":"t"})"),
                                     QByteArray(R"({"success":true,"isNewUser":false,"accessToken":"s",
                                         "user":{"id":"u","email":"a@b.c","name":"A"},"timestamp":"t",
                                         "stylePreferences":null,"error":null})")}) {
        const auto probe = open(answer);
        ASSERT_FALSE(probe.threw()) << answer.toStdString();
        EXPECT_EQ(store.stringValue(UserDefaultsManager::kStylePreferencesStamp), stamp);
        EXPECT_EQ(defaults.stylePreferences(), before);
        EXPECT_EQ(style.preferences(), before);
    }
}

// With success false and an empty token the opening throws InvalidResponse and writes nothing.
// With a token present, the same refusal is stored and returned, leaving the caller to act on
// success and error.
TEST_F(AuthServiceTest, ARefusalIsStoredOnlyWhenItCarriesAToken)
{
    // Refused with nothing behind it: not a session.
    auto refused = open(R"({"success": false, "isNewUser": false, "accessToken": "", "error": "banned",
        "user": {"id": "u", "email": "a@b.c", "name": "A"}, "timestamp": "t"})");
    ASSERT_TRUE(refused.threw());
    const auto error = refused.errorAs<AuthError>();
    EXPECT_EQ(error.kind(), AuthError::Kind::InvalidResponse);
    EXPECT_EQ(error.description(), QStringLiteral("Invalid response from server"));
    expectNothingStored("refused without a token");

    // With a token the answer is stored as it comes; "success" is the caller's to read.
    auto withToken = open(R"({"success": false, "isNewUser": false, "accessToken": "s-9", "error": "warn",
        "user": {"id": "u", "email": "a@b.c", "name": "A"}, "timestamp": "t"})");
    ASSERT_FALSE(withToken.threw());
    EXPECT_FALSE(withToken.value().success);
    EXPECT_EQ(withToken.value().error, QStringLiteral("warn"));
    EXPECT_EQ(secrets.items.value(KeychainManager::kAccount), "s-9");
    EXPECT_TRUE(defaults.isLoggedIn());
}

// The token is saved before anything else. When its write fails, the opening throws
// DeviceTokenError and stops before the mark, the profile or the style preferences are written.
TEST_F(AuthServiceTest, ATokenThatCannotBeSavedFailsTheOpeningBeforeTheMark)
{
    secrets.failNextWrite();
    const auto probe = open(kSessionAnswer);
    ASSERT_TRUE(probe.threw());
    const auto error = probe.errorAs<AuthError>();
    EXPECT_EQ(error.kind(), AuthError::Kind::DeviceTokenError);
    EXPECT_TRUE(error.description().startsWith(QStringLiteral("Authentication token error: ")));
    EXPECT_FALSE(secrets.items.contains(KeychainManager::kAccount));
    EXPECT_FALSE(defaults.isLoggedIn());
    EXPECT_EQ(profiles.userProfile(), std::nullopt);
    EXPECT_EQ(defaults.stylePreferences(), std::nullopt);
    EXPECT_EQ(style.preferences(), StylePreferences());
}

TEST_F(AuthServiceTest, FailedAnswersThrowByStatusOrDecodingAndStoreNothing)
{
    // Both helpers start from the valid answer and change one key, so each decoding case fails for
    // that key alone.
    auto without = [&](const char *dropped) {
        QJsonObject object = parsed(kSessionAnswer);
        object.remove(QString::fromLatin1(dropped));
        return QJsonDocument(object).toJson();
    };
    auto with = [&](const char *key, const QJsonValue &value) {
        QJsonObject object = parsed(kSessionAnswer);
        object.insert(QString::fromLatin1(key), value);
        return QJsonDocument(object).toJson();
    };
    // Status is checked before the body. A 401 or 500 with a valid body still fails, and 403 with
    // a non-JSON body is a server error, not a decoding error. A 204 passes the status check and
    // then fails to decode its empty body.
    enum class Expect { Auth, Server, Decoding };
    struct Case {
        std::string name;
        int status;
        QByteArray body;
        Expect expect;
        // Empty means the description is not checked for that case.
        QString description = {};
    };
    const Case cases[] = {
        {"401", 401, kSessionAnswer, Expect::Auth, QStringLiteral("User is not authenticated. Please sign in again.")},
        {"500", 500, kSessionAnswer, Expect::Server, QStringLiteral("Server error with code: 500")},
        {"503", 503, "", Expect::Server},
        {"429", 429, "{}", Expect::Server},
        {"403", 403, "forbidden", Expect::Server},
        {"no accessToken", 200, without("accessToken"), Expect::Decoding},
        {"no user", 200, without("user"), Expect::Decoding},
        {"no success", 200, without("success"), Expect::Decoding},
        {"no isNewUser", 200, without("isNewUser"), Expect::Decoding},
        {"no timestamp", 200, without("timestamp"), Expect::Decoding},
        {"null accessToken", 200, with("accessToken", QJsonValue::Null), Expect::Decoding},
        {"success as a string", 200, with("success", "true"), Expect::Decoding},
        {"accessToken as a number", 200, with("accessToken", 7), Expect::Decoding},
        {"user without a name", 200, with("user", QJsonObject{{"id", "u"}, {"email", "a@b.c"}}), Expect::Decoding},
        {"user id as a number", 200, with("user", QJsonObject{{"id", 1}, {"email", "a"}, {"name", "b"}}),
         Expect::Decoding},
        {"style preferences of the wrong type", 200, with("stylePreferences", QJsonObject{{"tone", "formal"}}),
         Expect::Decoding},
        {"error as a bool", 200, with("error", false), Expect::Decoding},
        {"an array", 200, "[" + kSessionAnswer + "]", Expect::Decoding},
        {"not JSON", 200, "<html>Bad gateway</html>", Expect::Decoding},
        {"empty", 204, "", Expect::Decoding},
    };
    // Every case must throw and leave storage as it was; the expected error type and kind depend
    // on the case's category.
    for (const Case &c : cases) {
        const auto probe = open(c.body, c.status);
        ASSERT_TRUE(probe.threw()) << c.name;
        switch (c.expect) {
        case Expect::Auth:
            EXPECT_EQ(probe.errorAs<AuthError>().kind(), AuthError::Kind::NotAuthenticated) << c.name;
            EXPECT_EQ(probe.errorAs<AuthError>().description(), c.description) << c.name;
            break;
        case Expect::Server: {
            const auto error = probe.errorAs<NetworkError>();
            EXPECT_EQ(error.kind(), NetworkError::Kind::ServerError) << c.name;
            EXPECT_EQ(error.statusCode(), c.status) << c.name;
            if (!c.description.isEmpty()) {
                EXPECT_EQ(error.description(), c.description) << c.name;
            }
            break;
        }
        case Expect::Decoding: {
            const auto error = probe.errorAs<NetworkError>();
            EXPECT_EQ(error.kind(), NetworkError::Kind::DecodingError) << c.name;
            EXPECT_TRUE(error.description().startsWith(QStringLiteral("Failed to decode response: "))) << c.name;
            break;
        }
        }
        expectNothingStored(c.name);
    }
}

// The 307 answer points at a second live server. The failure reports status 307, and the second
// server receiving no request shows the redirect was not followed.
TEST_F(AuthServiceTest, ARedirectIsAServerErrorAndIsNotFollowed)
{
    LoopbackHttpServer elsewhere;
    Response redirect = Response::json(307, "");
    redirect.headers.append({"Location", elsewhere.baseUrl().toString().toUtf8() + "/initializeUserSession"});
    server.enqueue("/initializeUserSession", redirect);
    TaskProbe<InitializeUserSessionResponse> probe(
        service().initializeUserSession(QStringLiteral("id-token-x"), std::nullopt, std::nullopt, QStringLiteral("apple")));
    ASSERT_TRUE(finish(probe));
    EXPECT_EQ(probe.errorAs<NetworkError>().statusCode(), 307);
    QTest::qWait(50); // a followed redirect would have reached the other server by now
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    expectNothingStored("redirect");
}

// The time-out runs on the scheduler, not on wall time: at 29 999 ms the request is still pending,
// and one more millisecond ends it as TimedOut. The short wait gives an early completion the
// chance to show itself.
TEST_F(AuthServiceTest, TransportFailuresComeThroughAsTheyAre)
{
    // Time-out: thirty seconds on the scheduler.
    server.enqueue("/initializeUserSession", Response::held());
    TaskProbe<InitializeUserSessionResponse> timedOut(
        service().initializeUserSession(QStringLiteral("t"), std::nullopt, std::nullopt, QStringLiteral("google")));
    ASSERT_TRUE(server.waitForRequests(1));
    scheduler.advance(29'999ms);
    QTest::qWait(20);
    EXPECT_FALSE(timedOut.done());
    scheduler.advance(1ms);
    ASSERT_TRUE(finish(timedOut));
    EXPECT_EQ(timedOut.errorAs<TransportError>().kind(), TransportError::Kind::TimedOut);

    // Dropped connection (Qt retries once when a connection closes unanswered: drop every try).
    server.setDefault("/initializeUserSession", Response::dropped());
    TaskProbe<InitializeUserSessionResponse> dropped(
        service().initializeUserSession(QStringLiteral("t"), std::nullopt, std::nullopt, QStringLiteral("google")));
    ASSERT_TRUE(finish(dropped));
    EXPECT_NO_THROW(dropped.errorAs<TransportError>());
    expectNothingStored("transport failures");
}

TEST_F(AuthServiceTest, AnUnusableBackendAddressSendsNothing)
{
    // The service rejects this base address before sending, so the error is InvalidURL and the
    // server sees nothing.
    config.backendBaseURL = QStringLiteral("http://example.com");
    TaskProbe<InitializeUserSessionResponse> probe(
        service().initializeUserSession(QStringLiteral("t"), std::nullopt, std::nullopt, QStringLiteral("google")));
    ASSERT_TRUE(finish(probe));
    EXPECT_EQ(probe.errorAs<NetworkError>().kind(), NetworkError::Kind::InvalidURL);
    EXPECT_TRUE(server.requests().isEmpty());
}

// --- refreshing -------------------------------------------------------------------------------------

TEST_F(AuthServiceTest, RefreshOpensTheSessionForTheIdentityUser)
{
    // A user with no e-mail. The refresh sends the identity client's token as the bearer,
    // "refresh" as the provider, an empty e-mail and the user's name, and stores the returned
    // session token.
    identity.user = User{QStringLiteral("uid-1"), std::nullopt, QStringLiteral("Ada")};
    server.enqueue("/initializeUserSession", Response::json(200, kSessionAnswer));
    Probe probe(completion(service().refreshSession()));
    ASSERT_TRUE(finish(probe));
    ASSERT_FALSE(probe.threw());
    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    EXPECT_EQ(request.header("Authorization"), "Bearer identity-token");
    const QJsonObject body = parsed(request.body);
    EXPECT_EQ(body.value("provider"), QJsonValue("refresh"));
    EXPECT_EQ(body.value("email"), QJsonValue(""));
    EXPECT_EQ(body.value("name"), QJsonValue("Ada"));
    EXPECT_EQ(secrets.items.value(KeychainManager::kAccount), "session-1");
}

// Without a user the refresh fails as NotAuthenticated before asking for an id token. When the id
// token request fails, its runtime_error passes through unchanged. The final wait makes sure no
// late request was sent in either case.
TEST_F(AuthServiceTest, RefreshWithoutAUserOrTokenSendsNothing)
{
    identity.user.reset();
    Probe noUser(completion(service().refreshSession()));
    ASSERT_TRUE(finish(noUser));
    EXPECT_EQ(noUser.errorAs<AuthError>().kind(), AuthError::Kind::NotAuthenticated);
    EXPECT_EQ(identity.idTokenCalls, 0);

    identity.user = User{QStringLiteral("uid-1"), std::nullopt, std::nullopt};
    identity.idTokenFailure = FakeIdentityClient::failure("token service down");
    Probe noToken(completion(service().refreshSession()));
    ASSERT_TRUE(finish(noToken));
    EXPECT_STREQ(noToken.errorAs<std::runtime_error>().what(), "token service down");

    QTest::qWait(50);
    EXPECT_TRUE(server.requests().isEmpty());
}

// The Account pane cancels its refresh when it leaves the view: a request already sent is aborted
// and nothing of its answer is stored.
TEST_F(AuthServiceTest, ARefreshCancelledAfterItWasSentStoresNothing)
{
    // The answer is delayed 400 ms. The token is cancelled once the request has arrived, and the
    // test then waits past that delay to show the late answer is not stored.
    identity.user = User{QStringLiteral("uid-1"), std::nullopt, std::nullopt};
    Response slow = Response::json(200, kSessionAnswer);
    slow.delayMs = 400;
    server.enqueue("/initializeUserSession", slow);
    CancellationToken token;
    Probe probe(completion(service().refreshSession(token)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));
    token.cancel();
    ASSERT_TRUE(finish(probe));
    EXPECT_EQ(probe.errorAs<TransportError>().kind(), TransportError::Kind::Cancelled);
    QTest::qWait(600); // past the moment the answer would have come
    EXPECT_FALSE(secrets.items.contains(KeychainManager::kAccount));
    EXPECT_FALSE(defaults.isLoggedIn());
}

// --- profile sync -----------------------------------------------------------------------------------

TEST_F(AuthServiceTest, ProfileSyncTable)
{
    // The rules the rows check: trimmed answer values win; a blank answer value falls back to a
    // stored profile whose id is the answer's id or the identity uid; failing that, it falls back
    // to the identity user; a name still missing is taken from the e-mail as its first non-empty
    // piece split on '@'. For example, an e-mail starting with two '@' signs gives the piece after
    // them. The result is empty when no e-mail is found, when no name can be made, or when it
    // equals the stored profile.
    const UserProfile adaStored{QStringLiteral("backend-7"), QStringLiteral("Ada Stored"), QStringLiteral("stored@x.org")};
    const UserProfile byIdentityUid{QStringLiteral("uid-1"), QStringLiteral("Ada Uid"), QStringLiteral("uid@x.org")};
    const UserProfile someoneElse{QStringLiteral("other"), QStringLiteral("Bob"), QStringLiteral("bob@x.org")};
    const User identityUser{QStringLiteral("uid-1"), QStringLiteral("id@x.org"), QStringLiteral("Ada Identity")};
    const User bareIdentity{QStringLiteral("uid-1"), std::nullopt, std::nullopt};

    struct Case {
        std::string name;
        UserInfo info;
        std::optional<UserProfile> stored;
        std::optional<User> identity;
        std::optional<UserProfile> expected; // absent: nothing changes
    };
    const Case cases[] = {
        {"answer's values win, trimmed", {"backend-7", "  ada@x.org\n", "\tAda "}, adaStored, identityUser,
         UserProfile{"backend-7", "Ada", "ada@x.org"}},
        {"blank answer falls back to the account's stored profile: unchanged", {"backend-7", " ", ""}, adaStored,
         identityUser, std::nullopt},
        {"stored profile matched by the identity uid", {"backend-7", "", ""}, byIdentityUid, identityUser,
         UserProfile{"backend-7", "Ada Uid", "uid@x.org"}},
        {"another account's profile lends nothing", {"backend-7", "", ""}, someoneElse, identityUser,
         UserProfile{"backend-7", "Ada Identity", "id@x.org"}},
        {"another account's profile is replaced, not mixed", {"backend-7", "ada@x.org", ""}, someoneElse,
         bareIdentity, UserProfile{"backend-7", "ada", "ada@x.org"}},
        {"name from the e-mail before @", {"backend-7", "grace.h@x.org", "  "}, std::nullopt, bareIdentity,
         UserProfile{"backend-7", "grace.h", "grace.h@x.org"}},
        {"empty pieces are dropped", {"backend-7", "@@x.org", ""}, std::nullopt, std::nullopt,
         UserProfile{"backend-7", "x.org", "@@x.org"}},
        {"an e-mail of only @ gives no name", {"backend-7", "@", ""}, std::nullopt, std::nullopt, std::nullopt},
        {"no e-mail anywhere", {"backend-7", "", "Ada"}, someoneElse, bareIdentity, std::nullopt},
        {"an exact repeat writes nothing", {"backend-7", "stored@x.org", "Ada Stored"}, adaStored, identityUser,
         std::nullopt},
        {"a changed name alone rewrites", {"backend-7", "stored@x.org", "Ada New"}, adaStored, identityUser,
         UserProfile{"backend-7", "Ada New", "stored@x.org"}},
    };
    for (const Case &c : cases) {
        // syncedProfile is static, so the table runs without building a service.
        EXPECT_EQ(AuthService::syncedProfile(c.info, c.stored, c.identity), c.expected) << c.name;
    }
}

TEST_F(AuthServiceTest, ARepeatedProfileIsNotRewritten)
{
    const UserProfile same{QStringLiteral("backend-7"), QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.com")};
    profiles.setUserProfile(same);
    int published = 0;
    // Connected after the profile is set, so only publishes caused by the opening are counted.
    QObject::connect(&profiles, &UserProfileManager::userProfileChanged, [&] { ++published; });
    ASSERT_FALSE(open(kSessionAnswer).threw());
    EXPECT_EQ(published, 0);
    // The answer matches the profile already held, so the opening neither publishes it again nor
    // writes its key.
    EXPECT_FALSE(store.contains(UserProfileManager::kKey));
}

// --- logout -----------------------------------------------------------------------------------------

TEST_F(AuthServiceTest, LogoutEndsTheBackendSessionThenEverythingLocal)
{
    // The backend call carries the identity token and the device id. Afterwards the identity
    // sign-out ran once, the user signal fired before the flag signal, and the mark, language,
    // stored style preferences and token are cleared and analytics reset.
    seedSession();
    const UserProfile profile{QStringLiteral("uid-1"), QStringLiteral("Ada"), QStringLiteral("ada@example.com")};
    profiles.setUserProfile(profile);
    server.enqueue("/logoutUser", Response::json(200, R"({"success":true,"message":"bye","timestamp":"t"})"));
    QStringList changes;
    QObject::connect(&service(), &AuthService::currentUserChanged, [&] { changes << QStringLiteral("user"); });
    QObject::connect(&service(), &AuthService::isAuthenticatedChanged, [&] { changes << QStringLiteral("flag"); });

    Probe *probe = nullptr;
    const std::string printed = logoutPrinting(&probe);
    ASSERT_FALSE(probe->threw());
    // A successful backend logout prints nothing.
    EXPECT_EQ(printed, "");

    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    EXPECT_EQ(request.path, "/logoutUser");
    EXPECT_EQ(request.header("Authorization"), "Bearer identity-token");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("X-Device-ID"), device.deviceId().toUtf8());
    EXPECT_EQ(parsed(request.body), (QJsonObject{{"deviceId", device.deviceId()}}));

    EXPECT_EQ(identity.signOutCalls, 1);
    EXPECT_EQ(changes, (QStringList{QStringLiteral("user"), QStringLiteral("flag")}));
    EXPECT_FALSE(service().isAuthenticated());
    EXPECT_EQ(service().currentUser(), std::nullopt);
    EXPECT_FALSE(defaults.isLoggedIn());
    EXPECT_EQ(defaults.preferredLanguage(), std::nullopt);
    EXPECT_EQ(defaults.stylePreferences(), std::nullopt);
    EXPECT_FALSE(secrets.items.contains(KeychainManager::kAccount));
    EXPECT_EQ(analyticsClient.resets, 1);
    // Kept: the profile, the published style preferences and the device id.
    EXPECT_EQ(profiles.userProfile(), profile);
    EXPECT_EQ(style.preferences().gender, QStringLiteral("f"));
    EXPECT_TRUE(store.contains(DeviceManager::kDeviceIdKey));
}

TEST_F(AuthServiceTest, ABackendThatFailsTheLogoutIsPrintedAndTheLocalSignOutGoesOn)
{
    struct Case {
        std::string name;
        Response answer;
        std::string printed;
    };
    const std::string failed = "Backend logout failed: Failed to logout. Please try again.\n";
    const Case cases[] = {
        {"refused", Response::json(200, R"({"success":false,"timestamp":"t"})"), failed},
        {"500", Response::json(500, R"({"success":true,"timestamp":"t"})"), failed},
        {"401", Response::json(401, R"({"success":true,"timestamp":"t"})"), failed},
        {"redirect", Response::json(302, ""), failed},
        {"not JSON", Response::json(200, "ok"), "Backend logout failed: Failed to decode response: "},
        {"no timestamp", Response::json(200, R"({"success":true})"),
         "Backend logout failed: Failed to decode response: "},
        {"down", Response::dropped(), "Backend logout failed: "},
    };
    // Every failure is printed with a "Backend logout failed: " prefix, yet logout completes
    // without throwing and still clears the local session. rfind at position 0 checks the printed
    // text starts with the expected prefix.
    for (const Case &c : cases) {
        seedSession();
        // Each pass sets an identity user, so the backend request is attempted in every case.
        identity.user = User{QStringLiteral("uid-1"), std::nullopt, std::nullopt};
        server.setDefault("/logoutUser", c.answer);
        const int resetsBefore = analyticsClient.resets;

        Probe *probe = nullptr;
        const std::string printed = logoutPrinting(&probe);
        EXPECT_FALSE(probe->threw()) << c.name;
        EXPECT_EQ(printed.rfind(c.printed, 0), 0u) << c.name << ": " << printed;
        EXPECT_FALSE(defaults.isLoggedIn()) << c.name;
        EXPECT_EQ(defaults.preferredLanguage(), std::nullopt) << c.name;
        EXPECT_FALSE(secrets.items.contains(KeychainManager::kAccount)) << c.name;
        EXPECT_EQ(analyticsClient.resets, resetsBefore + 1) << c.name;
        destroyService();
    }
}

// With no identity user, no request is sent; the not-authenticated message is printed as a backend
// failure and the local sign-out still runs.
TEST_F(AuthServiceTest, LogoutWithoutAnIdentityUserSkipsTheBackend)
{
    seedSession();
    identity.user.reset();
    const std::string printed = logoutPrinting();
    EXPECT_EQ(printed, "Backend logout failed: User is not authenticated. Please sign in again.\n");
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(secrets.items.contains(KeychainManager::kAccount));
    EXPECT_EQ(analyticsClient.resets, 1);
}

// The identity sign-out runs before any backend call. When it fails, its error ends the logout: no
// request goes out, no signal fires, no analytics reset happens, and every part of the session
// stays.
TEST_F(AuthServiceTest, AFailedIdentitySignOutChangesNothingAndTellsTheBackendNothing)
{
    seedSession();
    store.setInteger(UserDefaultsManager::kKeyboardAppliedCount, 3);
    identity.signOutFailure = FakeIdentityClient::failure("keyring locked");
    int changes = 0;
    QObject::connect(&service(), &AuthService::currentUserChanged, [&] { ++changes; });
    QObject::connect(&service(), &AuthService::isAuthenticatedChanged, [&] { ++changes; });

    Probe *probe = nullptr;
    logoutPrinting(&probe);
    ASSERT_TRUE(probe->threw());
    EXPECT_STREQ(probe->errorAs<std::runtime_error>().what(), "keyring locked");
    EXPECT_TRUE(server.requests().isEmpty()) << "the backend is told only of a sign-out that happens";

    // Still signed in, on every surface: the user, the mark, the token and the settings stay.
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(service().isAuthenticated());
    EXPECT_EQ(service().currentUser(), identity.user);
    EXPECT_TRUE(secrets.items.contains(KeychainManager::kAccount));
    EXPECT_TRUE(defaults.isLoggedIn());
    EXPECT_TRUE(store.contains(UserDefaultsManager::kKeyboardAppliedCount));
    EXPECT_EQ(defaults.preferredLanguage(), QStringLiteral("de"));
    EXPECT_TRUE(defaults.stylePreferences());
    EXPECT_EQ(analyticsClient.resets, 0);
}

} // namespace
} // namespace brevilox
