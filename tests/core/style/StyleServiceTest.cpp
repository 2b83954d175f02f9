/*
 * Tests StyleService, which keeps a user's style preferences in UserDefaultsManager and saves them
 * to the backend, publishing preferencesChanged when they change. The fixture points the backend
 * base URL at a LoopbackHttpServer. That server records every request and answers with queued or
 * default responses. Each save is a coroutine wrapped in a TaskProbe, and the test pumps the Qt
 * event loop until it finishes. Timeouts are measured on a ManualScheduler instead of the wall
 * clock. The cases cover the request's shape, fetching the token per save, when a server reply
 * replaces the sent preferences, failures that must leave storage and signals untouched, and
 * switching accounts.
 */
#include "core/auth/AuthError.h"
#include "core/backend/NetworkError.h"
#include "core/style/StyleService.h"
#include "base/TransportError.h"
#include "fakes/FakeIdentityClient.h"
#include "fakes/FakeSystemInfo.h"

#include "CoroutineTestHelpers.h"
#include "LoopbackHttpServer.h"
#include "ManualScheduler.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace brevilox;
using namespace brevilox::test;

namespace {

class StyleServiceTest : public ::testing::Test {
protected:
    // Runs before any StyleService exists, so the service sees this user, this token and the
    // loopback URL from its first moment.
    StyleServiceTest()
    {
        identity.user = IdentityClient::User{"uid-1", QStringLiteral("ada@example.com"), QStringLiteral("Ada")};
        identity.token = "identity-token";
        config.backendBaseURL = server.baseUrl().toString();
    }

    // Built lazily so a test can seed the defaults, identity or config before the service reads
    // them. Later calls return the same instance.
    StyleService &service()
    {
        if (!m_service) {
            m_service = std::make_unique<StyleService>(defaults, identity, config, device, scheduler);
        }
        return *m_service;
    }

    // Runs a save to its end against the loopback server.
    TaskProbe<StylePreferences> save(const StylePreferences &preferences)
    {
        TaskProbe<StylePreferences> probe(service().save(preferences));
        waitUntilDone(probe);
        return probe;
    }

    // Pumps events in slices of at most 20 ms until the probe finishes or 5 s pass. Both the
    // loopback server and the network reply progress only inside the event loop. EXPECT rather
    // than ASSERT reports a hang but still lets the caller check the probe.
    static void waitUntilDone(const TaskProbe<StylePreferences> &probe)
    {
        const QDeadlineTimer deadline(5000);
        while (!probe.done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_TRUE(probe.done());
    }

    // A body that is not a JSON object parses to an empty object, so a malformed body shows up as
    // a failed comparison rather than a crash.
    QJsonObject sentBody(int index = 0) const
    {
        return QJsonDocument::fromJson(server.requests().at(index).body).object();
    }

    // The stamp is written together with stored preferences. Tests read its presence, or its
    // unchanged value, to tell whether a save touched the store.
    std::optional<QString> stamp() const { return store.stringValue(UserDefaultsManager::kStylePreferencesStamp); }

    // Members are built in declaration order: dir before the store that uses its path, store
    // before defaults and device, and config before device. m_service is declared last, so it is
    // destroyed before the server and scheduler it talks to.
    QTemporaryDir dir;
    SettingsStore store{dir.path() + "/group.json"};
    UserDefaultsManager defaults{store};
    FakeIdentityClient identity;
    FakeSystemInfo system;
    AppConfig config = AppConfig::defaults();
    DeviceManager device{store, system, config};
    ManualScheduler scheduler;
    LoopbackHttpServer server;

private:
    std::unique_ptr<StyleService> m_service;
};

// One option has no description and one has a description, so both JSON encodings of an option are
// exercised: a bare string, and a name/description object.
StylePreferences toneOnly()
{
    StylePreferences preferences;
    preferences.tone = QList<ModifierOption>{{"casual", std::nullopt}, {"Pirate", "Arr"}};
    return preferences;
}

} // namespace

// The first instance starts from an empty store. The second is built after the store was written
// and picks the value up in its constructor.
TEST_F(StyleServiceTest, StartsFromTheStoredPreferencesOrEmpty)
{
    EXPECT_EQ(service().preferences(), StylePreferences());
    defaults.setStylePreferences(toneOnly());
    StyleService second(defaults, identity, config, device, scheduler);
    EXPECT_EQ(second.preferences(), toneOnly());
}

// The preferences survive a sign-out but never reach another account: when one signs in they are
// empty, whether or not its session brings any later.
TEST_F(StyleServiceTest, APreviousAccountsPreferencesGoWhenAnotherAccountSignsIn)
{
    // Only the uid is set. Switching from the fixture's uid-1 user, which has an email and name,
    // to this one still keeps the preferences, so accounts are told apart by uid.
    const IdentityClient::User ada{"uid-1", std::nullopt, std::nullopt};
    const IdentityClient::User bob{"uid-2", std::nullopt, std::nullopt};
    // processEvents lets the service's reaction to the user change run before the next check.
    auto switchTo = [&](const std::optional<IdentityClient::User> &user) {
        identity.setUser(user);
        QCoreApplication::processEvents();
    };
    service().setPreferences(toneOnly());
    int published = 0;
    QObject::connect(&service(), &StyleService::preferencesChanged, [&] { ++published; });

    switchTo(std::nullopt);
    EXPECT_EQ(service().preferences(), toneOnly()) << "a sign-out keeps them";
    switchTo(ada);
    EXPECT_EQ(service().preferences(), toneOnly()) << "the same account again keeps them";
    // Signing out and back in as the same account changed nothing, so nothing was published.
    EXPECT_EQ(published, 0);

    switchTo(std::nullopt);
    switchTo(bob);
    EXPECT_EQ(service().preferences(), StylePreferences());
    // Clearing for a new account publishes exactly once.
    EXPECT_EQ(published, 1);
    switchTo(ada);
    // The previous account is now bob, so returning to ada is another switch and does not bring
    // her values back.
    EXPECT_EQ(service().preferences(), StylePreferences()) << "bob's empty ones are not ada's either";

    // Stored at start, with the identity user reported only later: they are that user's.
    defaults.setStylePreferences(toneOnly());
    // With no user at construction, the first user reported is taken as the owner of what was
    // stored, not as a switch.
    identity.user.reset();
    StyleService restarted(defaults, identity, config, device, scheduler);
    identity.setUser(bob);
    QCoreApplication::processEvents();
    EXPECT_EQ(restarted.preferences(), toneOnly());
}

// QJsonObject equality means the body has these five keys and no others. X-Device-ID is only
// checked to be non-empty.
TEST_F(StyleServiceTest, PostsExactlyFiveKeysWithTheIdentityToken)
{
    StylePreferences preferences = toneOnly();
    preferences.gender = "f";
    preferences.translate = QStringList{"German"};
    const auto probe = save(preferences);
    ASSERT_FALSE(probe.threw());

    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/saveStylePreferences");
    EXPECT_EQ(request.header("Authorization"), "Bearer identity-token");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_FALSE(request.header("X-Device-ID").isEmpty());
    const QJsonObject expected{
        {"gender", "f"},
        {"tone", QJsonArray{"casual", QJsonObject{{"name", "Pirate"}, {"description", "Arr"}}}},
        {"format", QJsonArray()},
        {"recipient", QJsonArray()},
        {"translate", QJsonArray{"German"}},
    };
    EXPECT_EQ(sentBody(), expected);
}

// idTokenCalls equal to the number of saves shows one token fetch per request.
TEST_F(StyleServiceTest, EverySaveFetchesTheIdentityTokenAfresh)
{
    // The token is fetched per request, never kept: the second save must carry it just the same.
    ASSERT_FALSE(save(toneOnly()).threw());
    identity.token = "rotated-token";
    ASSERT_FALSE(save(toneOnly()).threw());
    ASSERT_FALSE(save(toneOnly()).threw());

    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests().at(0).header("Authorization"), "Bearer identity-token");
    EXPECT_EQ(server.requests().at(1).header("Authorization"), "Bearer rotated-token");
    EXPECT_EQ(server.requests().at(2).header("Authorization"), "Bearer rotated-token");
    EXPECT_EQ(identity.idTokenCalls, 3);
}

// Unset gender and translate go out as null, while tone, format and recipient go out as empty
// arrays. The default reply carries no preferences, so the sent value is what gets stored, stamped
// and published once.
TEST_F(StyleServiceTest, EmptyPreferencesSendNullsAndEmptyArraysAndAreStoredAsSent)
{
    int published = 0;
    QObject::connect(&service(), &StyleService::preferencesChanged, [&published] { ++published; });
    const auto probe = save(StylePreferences());
    ASSERT_FALSE(probe.threw());
    const QJsonObject expected{{"gender", QJsonValue::Null}, {"tone", QJsonArray()}, {"format", QJsonArray()},
                               {"recipient", QJsonArray()}, {"translate", QJsonValue::Null}};
    EXPECT_EQ(sentBody(), expected);
    EXPECT_EQ(probe.value(), StylePreferences());
    EXPECT_EQ(defaults.stylePreferences(), StylePreferences());
    EXPECT_TRUE(stamp());
    EXPECT_EQ(published, 1);
}

// The reply's preferences replace the sent ones as a whole. Here the reply has only tone, so any
// other field the sent value had is lost.
TEST_F(StyleServiceTest, ServerPreferencesReplaceTheSentOnes)
{
    server.enqueue("/saveStylePreferences",
                   LoopbackHttpServer::Response::json(200, R"({"success":true,"stylePreferences":{"tone":["formal"]}})"));
    const auto probe = save(toneOnly());
    ASSERT_FALSE(probe.threw());
    StylePreferences fromServer;
    fromServer.tone = QList<ModifierOption>{{"formal", std::nullopt}};
    EXPECT_EQ(probe.value(), fromServer);
    EXPECT_EQ(service().preferences(), fromServer);
    EXPECT_EQ(defaults.stylePreferences(), fromServer);
}

// Three unusable replies: a null value, a body that is not JSON, and a tone given as a string
// instead of an array. Each arrives with status 201, which still counts as success, so the sent
// preferences are kept and stored.
TEST_F(StyleServiceTest, SuccessWithoutUsablePreferencesKeepsTheSentOnes)
{
    for (const QByteArray &body : {QByteArray(R"({"stylePreferences":null})"), QByteArray("not json"),
                                  QByteArray(R"({"stylePreferences":{"tone":"formal"}})")}) {
        server.enqueue("/saveStylePreferences", LoopbackHttpServer::Response::json(201, body));
        const auto probe = save(toneOnly());
        ASSERT_FALSE(probe.threw()) << body.toStdString();
        EXPECT_EQ(probe.value(), toneOnly()) << body.toStdString();
        EXPECT_EQ(defaults.stylePreferences(), toneOnly());
    }
}

// Each save sends empty preferences while toneOnly is stored, so applying anything would be
// visible in unchanged().
TEST_F(StyleServiceTest, FailuresStoreAndPublishNothing)
{
    defaults.setStylePreferences(toneOnly());
    const auto stampBefore = stamp();
    const auto unchanged = [&] {
        EXPECT_EQ(service().preferences(), toneOnly());
        EXPECT_EQ(defaults.stylePreferences(), toneOnly());
        EXPECT_EQ(stamp(), stampBefore);
    };

    // 401, 500 and even the redirect 302 all surface as ServerError carrying the status. The
    // failure body's preferences are never applied.
    for (const int status : {401, 500, 302}) {
        server.enqueue("/saveStylePreferences", LoopbackHttpServer::Response::json(status, R"({"stylePreferences":{}})"));
        const auto probe = save(StylePreferences());
        ASSERT_TRUE(probe.threw()) << status;
        const auto error = probe.errorAs<NetworkError>();
        EXPECT_EQ(error.kind(), NetworkError::Kind::ServerError);
        EXPECT_EQ(error.statusCode(), status);
        unchanged();
    }

    const int requestsBefore = static_cast<int>(server.requests().size());
    // A failed token fetch passes its exception on with its own message.
    identity.idTokenFailure = FakeIdentityClient::failure("token expired");
    auto probe = save(StylePreferences());
    ASSERT_TRUE(probe.threw());
    EXPECT_STREQ(probe.errorAs<std::runtime_error>().what(), "token expired");

    // With no user, the save throws NotAuthenticated. The request count taken before the token
    // failure shows that neither of the last two saves reached the server.
    identity.user.reset();
    probe = save(StylePreferences());
    ASSERT_TRUE(probe.threw());
    EXPECT_EQ(probe.errorAs<AuthError>().kind(), AuthError::Kind::NotAuthenticated);
    EXPECT_EQ(server.requests().size(), requestsBefore); // nothing sent
    unchanged();
}

// The transport error reaches the caller as is. The store stays without any preferences value and
// the service stays empty.
TEST_F(StyleServiceTest, TransportFailureIsPassedOnUnchanged)
{
    // Every connection dropped (the network manager itself resends once on a dropped connection).
    server.setDefault("/saveStylePreferences", LoopbackHttpServer::Response::dropped());
    const auto probe = save(toneOnly());
    ASSERT_TRUE(probe.threw());
    EXPECT_NO_THROW(probe.errorAs<TransportError>());
    EXPECT_FALSE(defaults.stylePreferences());
    EXPECT_EQ(service().preferences(), StylePreferences());
}

TEST_F(StyleServiceTest, TimeOutComesFromTheScheduler)
{
    // A held response never answers, so only the scheduler's timeout can end the save.
    server.enqueue("/saveStylePreferences", LoopbackHttpServer::Response::held());
    TaskProbe<StylePreferences> probe(service().save(toneOnly()));
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_FALSE(probe.done());
    // At 29 s the save is still pending. One more second reaches the 30 s limit and the save fails
    // with TimedOut.
    scheduler.advance(std::chrono::seconds(29));
    QCoreApplication::processEvents();
    EXPECT_FALSE(probe.done());
    scheduler.advance(std::chrono::seconds(1));
    waitUntilDone(probe);
    ASSERT_TRUE(probe.threw());
    EXPECT_EQ(probe.errorAs<TransportError>().kind(), TransportError::Kind::TimedOut);

    // The loopback server must not be torn down with the held connection still open.
    const QDeadlineTimer deadline(5000);
    // The server side closes the held connection asynchronously, so events must run until it is
    // gone.
    while (server.openConnections() > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(server.openConnections(), 0);
}
