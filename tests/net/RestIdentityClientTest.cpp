/*
 * Tests RestIdentityClient against a LoopbackHttpServer, a FakeSecretStore, a ManualScheduler and
 * a SettingsStore in a temporary directory. The fixture builds the client lazily in client(),
 * records every userChanged value in heard, and restart() drops the client so the next client()
 * builds a new one over the same store and secrets, as a new run would. The run helpers drive a
 * coroutine by pumping the Qt event loop until it settles, rethrow its exception, and failureOf
 * reduces a thrown RestIdentityError to its Kind. Each test queues answers per path on the server,
 * then checks the requests sent, the keyring items, the settings file and the users heard.
 */
#include "base/SettingsStore.h"
#include "fakes/FakeSecretStore.h"
#include "net/RestIdentityClient.h"
#include "net/RestIdentityError.h"

#include "CoroutineTestHelpers.h"
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "ManualScheduler.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace brevilox;
using namespace brevilox::test;
using namespace std::chrono_literals;
using User = IdentityClient::User;
using Kind = RestIdentityError::Kind;

namespace {

// The JSON is built by plain concatenation, so arguments must not contain quotes or backslashes;
// expiresIn is a string of seconds, one hour by default.
QByteArray signInAnswer(const QByteArray &uid, const QByteArray &idToken, const QByteArray &refreshToken,
                        const QByteArray &expiresIn = "3600")
{
    return R"({"kind":"identitytoolkit#VerifyAssertionResponse","localId":")" + uid +
           R"(","email":"ada@example.com","displayName":"Ada","idToken":")" + idToken + R"(","refreshToken":")" +
           refreshToken + R"(","expiresIn":")" + expiresIn + R"("})";
}

// user_id is fixed to uid-1, the same user as the default sign-in answer, so a refresh never
// changes who is signed in.
QByteArray refreshAnswer(const QByteArray &idToken, const QByteArray &refreshToken = "refresh-1")
{
    return R"({"id_token":")" + idToken + R"(","refresh_token":")" + refreshToken +
           R"(","expires_in":"3600","token_type":"Bearer","user_id":"uid-1"})";
}

// The tests expect the client to classify by the message code, for example INVALID_REFRESH_TOKEN
// gives SessionExpired and INVALID_IDP_RESPONSE gives Rejected.
QByteArray serviceError(const QByteArray &code)
{
    return R"({"error":{"code":400,"message":")" + code + R"(","status":"INVALID_ARGUMENT"}})";
}

// Gives a void task a bool result so it can go through the templated run and failureOf, which
// return the task's value.
QCoro::Task<bool> finished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

class RestIdentityClientTest : public ::testing::Test {
protected:
    static constexpr const char *kSignInPath = "/v1/accounts:signInWithIdp?key=test-key";
    static constexpr const char *kTokenPath = "/token?key=test-key";
    static constexpr const char *kUpdatePath = "/v1/accounts:update?key=test-key";

    RestIdentityClientTest()
    {
        // Every sign-in answers uid-1, idtok-1 and refresh-1 unless a test enqueues another answer
        // for the path, which is served first.
        config.identityBaseURL = server.baseUrl().toString() + "/";
        config.identityTokenURL = server.baseUrl().toString() + "/token";
        config.identityApiKey = "test-key";
        server.setDefault(kSignInPath, LoopbackHttpServer::Response::json(200, signInAnswer("uid-1", "idtok-1", "refresh-1")));
    }

    RestIdentityClient &client()
    {
        // Built on first use so a test can change config, the wall clock or the fake keyring
        // before construction; connecting here means each client, including one made after
        // restart(), feeds heard.
        if (!m_client) {
            m_client = std::make_unique<RestIdentityClient>(config, scheduler, secrets, store);
            QObject::connect(m_client.get(), &IdentityClient::userChanged,
                             [this](const std::optional<User> &user) { heard.append(user); });
        }
        return *m_client;
    }
    // Only the client is dropped; store, secrets, scheduler and server keep their state for the
    // next client().
    void restart() { m_client.reset(); }

    template<typename T>
    static void waitUntilDone(const TaskProbe<T> &probe)
    {
        // Pumps events in 20 ms slices for at most 5 s; the ASSERT ends the test's success but
        // returns only from this helper.
        const QDeadlineTimer deadline(5000);
        while (!probe.done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_TRUE(probe.done());
    }
    template<typename T>
    static T run(QCoro::Task<T> task)
    {
        TaskProbe<T> probe(std::move(task));
        waitUntilDone(probe);
        // A failed coroutine rethrows here, which is how failureOf sees the RestIdentityError.
        if (probe.threw()) {
            std::rethrow_exception(probe.error());
        }
        return probe.value();
    }
    static void run(QCoro::Task<> task) { run(finished(std::move(task))); }

    template<typename T>
    static Kind failureOf(QCoro::Task<T> task)
    {
        // A task that succeeds is itself a test failure; InvalidResponse is returned only because
        // the function needs a value.
        try {
            run(std::move(task));
        } catch (const RestIdentityError &error) {
            return error.kind();
        }
        ADD_FAILURE() << "no RestIdentityError";
        return Kind::InvalidResponse;
    }
    static Kind failureOf(QCoro::Task<> task) { return failureOf(finished(std::move(task))); }

    User signIn() { return run(client().signInWithGoogle({"google-id", "google-access"})); }
    // A single pass over posted events, so signals the client emits from them are in heard before
    // it is checked.
    static void drainQueuedCalls() { QCoreApplication::processEvents(); }

    QList<LoopbackHttpServer::Request> requestsTo(const QByteArray &path) const
    {
        QList<LoopbackHttpServer::Request> matching;
        for (const LoopbackHttpServer::Request &request : server.requests()) {
            // Matches the full path including the ?key= query.
            if (request.path == path) {
                matching.append(request);
            }
        }
        return matching;
    }

    // Members are built in declaration order, so dir exists before store takes a path inside it.
    QTemporaryDir dir;
    SettingsStore store{dir.path() + "/standard.json"};
    FakeSecretStore secrets;
    ManualScheduler scheduler;
    LoopbackHttpServer server;
    AppConfig config = AppConfig::defaults();
    QList<std::optional<User>> heard;

private:
    // Declared last, so it is destroyed first, before the objects passed to its constructor.
    std::unique_ptr<RestIdentityClient> m_client;
};

// Matches the defaults of signInAnswer.
const User kAda{"uid-1", QStringLiteral("ada@example.com"), QStringLiteral("Ada")};

TEST_F(RestIdentityClientTest, SignInSendsEachProvidersCredentialAndKeepsTheSessionOutOfFiles)
{
    struct Case {
        const char *name;
        std::function<QCoro::Task<User>(IdentityClient &)> signIn;
        QByteArray postBody;
    };
    // The provider credential is form-encoded inside postBody: '+' becomes %2B, '/' becomes %2F
    // and a space %20; the Apple name is not part of postBody.
    const QList<Case> cases{
        {"google", [](IdentityClient &c) { return c.signInWithGoogle({"g.id+token", "ya29/access"}); },
         "id_token=g.id%2Btoken&providerId=google.com&access_token=ya29%2Faccess"},
        {"apple",
         [](IdentityClient &c) { return c.signInWithApple({"a.id.token", "raw nonce", QStringLiteral("Ada L")}); },
         "id_token=a.id.token&providerId=apple.com&nonce=raw%20nonce"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Counted per case because both cases share one server and one client.
        const int before = static_cast<int>(server.requests().size());
        heard.clear();
        const User user = run(c.signIn(client()));
        EXPECT_EQ(user, kAda);
        drainQueuedCalls();
        // The second sign-in is the same user again: only the first one changes the user.
        EXPECT_EQ(heard, before == 0 ? QList<std::optional<User>>{kAda} : QList<std::optional<User>>{});

        ASSERT_EQ(server.requests().size(), before + 1);
        const LoopbackHttpServer::Request &request = server.requests().last();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, kSignInPath);
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        EXPECT_EQ(body.value("postBody").toString().toUtf8(), c.postBody);
        EXPECT_EQ(body.value("requestUri").toString(), "http://localhost");
        EXPECT_EQ(body.value("returnSecureToken"), QJsonValue(true));
        EXPECT_EQ(body.value("returnIdpCredential"), QJsonValue(true));

        EXPECT_EQ(client().currentUser(), kAda);
        EXPECT_EQ(secrets.items.value(RestIdentityClient::kRefreshTokenAccount), "refresh-1");
        // Without the flush the file could still lack the latest save.
        store.flush(); // saves are coalesced off the UI thread
        QFile file(store.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray onDisk = file.readAll();
        EXPECT_TRUE(onDisk.contains("uid-1") && onDisk.contains("ada@example.com"));
        // Only the uid and profile reach disk; neither token may appear in the settings file.
        EXPECT_FALSE(onDisk.contains("refresh-1") || onDisk.contains("idtok-1"));
    }
}

TEST_F(RestIdentityClientTest, SignInFailuresLeaveNobodySignedIn)
{
    struct Case {
        const char *name;
        LoopbackHttpServer::Response answer;
        bool keyringFails;
        Kind expected;
    };
    // 5 MiB of spaces, which the client is expected to refuse as too large rather than parse.
    LoopbackHttpServer::Response huge = LoopbackHttpServer::Response::json(200, QByteArray(5 * 1024 * 1024, ' '));
    LoopbackHttpServer::Response redirect = LoopbackHttpServer::Response::json(302, "{}");
    // A client that followed this redirect would show a second request, which the count check
    // rules out.
    redirect.headers.append(qMakePair(QByteArray("Location"), QByteArray("http://127.0.0.1:9/elsewhere")));
    const QList<Case> cases{
        {"refused credential", LoopbackHttpServer::Response::json(400, serviceError("INVALID_IDP_RESPONSE : bad")),
         false, Kind::Rejected},
        {"server error", LoopbackHttpServer::Response::json(503, "oops"), false, Kind::ServerError},
        {"no refresh token", LoopbackHttpServer::Response::json(200, R"({"localId":"u","idToken":"i","expiresIn":"60"})"),
         false, Kind::InvalidResponse},
        {"answer too large", huge, false, Kind::InvalidResponse},
        {"redirect", redirect, false, Kind::ServerError},
        {"keyring refuses", LoopbackHttpServer::Response::json(200, signInAnswer("uid-1", "idtok-1", "refresh-1")), true,
         Kind::KeyringError},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.enqueue(kSignInPath, c.answer);
        if (c.keyringFails) {
            // The answer is good but saving the refresh token fails, so the user just received
            // must not be kept.
            secrets.failNextWrite();
        }
        const int before = static_cast<int>(server.requests().size());
        EXPECT_EQ(failureOf(client().signInWithApple({"t", "n", std::nullopt})), c.expected);
        EXPECT_EQ(server.requests().size(), before + 1) << "no redirect is followed";
        EXPECT_EQ(client().currentUser(), std::nullopt);
        EXPECT_TRUE(secrets.items.isEmpty());
        EXPECT_FALSE(store.contains(RestIdentityClient::kUserKey));
    }
}

TEST_F(RestIdentityClientTest, ARequestWithoutAnswerTimesOutOnTheScheduler)
{
    // A held answer never arrives, so only the client's own timeout can end the task.
    server.enqueue(kSignInPath, LoopbackHttpServer::Response::held());
    TaskProbe<User> probe(client().signInWithGoogle({"i", "a"}));
    ASSERT_TRUE(server.waitForRequests(1));
    // 29 s on the ManualScheduler is not enough; one more second reaches 30 s and the task fails
    // with NetworkError, without waiting in real time.
    scheduler.advance(29s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(probe.done());
    scheduler.advance(1s);
    waitUntilDone(probe);
    ASSERT_TRUE(probe.threw());
    EXPECT_EQ(probe.errorAs<RestIdentityError>().kind(), Kind::NetworkError);
}

TEST_F(RestIdentityClientTest, IdTokenIsCachedWhileValidAndRefreshedOnceExpired)
{
    signIn();
    EXPECT_EQ(run(client().idToken()), "idtok-1");
    // Still valid a little over a minute before its expiry.
    scheduler.advance(3600s - RestIdentityClient::kExpiryMargin - 1s);
    EXPECT_EQ(run(client().idToken()), "idtok-1");
    EXPECT_TRUE(requestsTo(kTokenPath).isEmpty());

    scheduler.advance(2s);
    // Only one refresh answer is queued, and the count of token requests checks that the two
    // callers shared it.
    server.enqueue(kTokenPath, LoopbackHttpServer::Response::json(200, refreshAnswer("id-2", "refresh-2")));
    // Two callers finding it expired share one refresh.
    TaskProbe<QString> first(client().idToken());
    // Both tasks are started before either is awaited, so the second finds the first refresh still
    // in flight.
    TaskProbe<QString> second(client().idToken());
    waitUntilDone(first);
    waitUntilDone(second);
    EXPECT_EQ(first.value(), "id-2");
    EXPECT_EQ(second.value(), "id-2");

    const auto refreshes = requestsTo(kTokenPath);
    ASSERT_EQ(refreshes.size(), 1);
    EXPECT_EQ(refreshes[0].header("content-type"), "application/x-www-form-urlencoded");
    const QUrlQuery form(QString::fromUtf8(refreshes[0].body));
    EXPECT_EQ(form.queryItemValue("grant_type"), "refresh_token");
    EXPECT_EQ(form.queryItemValue("refresh_token"), "refresh-1");
    EXPECT_EQ(secrets.items.value(RestIdentityClient::kRefreshTokenAccount), "refresh-2") << "a rotated token is kept";
    EXPECT_EQ(run(client().idToken()), "id-2");
    EXPECT_EQ(requestsTo(kTokenPath).size(), 1);
}

TEST_F(RestIdentityClientTest, AfterTheMachineSleptTheWallClockExpiresTheToken)
{
    // The wall clock is in seconds; the scheduler is not advanced, so only the wall-clock jump can
    // make the token look expired.
    qint64 wallNow = 1'800'000'000;
    client().setWallClock([&wallNow] { return wallNow; });
    signIn();
    wallNow += 2 * 3600; // suspended for two hours: the monotonic clock did not move
    server.enqueue(kTokenPath, LoopbackHttpServer::Response::json(200, refreshAnswer("id-after-sleep")));
    EXPECT_EQ(run(client().idToken()), "id-after-sleep");
}

TEST_F(RestIdentityClientTest, ARefreshTokenTheServiceRefusesSignsTheUserOut)
{
    // Each of these codes means the refresh token is dead, so each must end the session.
    for (const QByteArray code : {"INVALID_REFRESH_TOKEN", "TOKEN_EXPIRED", "USER_NOT_FOUND"}) {
        SCOPED_TRACE(code.constData());
        signIn();
        drainQueuedCalls();
        heard.clear();
        // A full hour makes the cached id token expire, so idToken has to go to the token
        // endpoint.
        scheduler.advance(3600s);
        server.enqueue(kTokenPath, LoopbackHttpServer::Response::json(400, serviceError(code)));
        EXPECT_EQ(failureOf(client().idToken()), Kind::SessionExpired);
        EXPECT_EQ(client().currentUser(), std::nullopt);
        EXPECT_FALSE(secrets.items.contains(RestIdentityClient::kRefreshTokenAccount));
        EXPECT_FALSE(store.contains(RestIdentityClient::kUserKey));
        drainQueuedCalls();
        EXPECT_EQ(heard, QList<std::optional<User>>{std::nullopt});
        // After the refusal nobody is signed in, so a second call fails as NotSignedIn, not again
        // as SessionExpired.
        EXPECT_EQ(failureOf(client().idToken()), Kind::NotSignedIn);
    }

    // An outage is not a refusal: the user stays and the next call tries again.
    signIn();
    scheduler.advance(3600s);
    server.enqueue(kTokenPath, LoopbackHttpServer::Response::json(503, "{}"));
    EXPECT_EQ(failureOf(client().idToken()), Kind::ServerError);
    EXPECT_EQ(client().currentUser(), kAda);
    server.enqueue(kTokenPath, LoopbackHttpServer::Response::json(200, refreshAnswer("id-3")));
    EXPECT_EQ(run(client().idToken()), "id-3");
}

TEST_F(RestIdentityClientTest, UpdateDisplayNameCommitsAndTellsListeners)
{
    signIn();
    drainQueuedCalls();
    heard.clear();
    // The update answer carries a new id token id-u, which the client is expected to adopt without
    // refreshing.
    server.enqueue(kUpdatePath, LoopbackHttpServer::Response::json(
                                    200, R"({"localId":"uid-1","displayName":"Ada Lovelace","idToken":"id-u",)"
                                         R"("refreshToken":"refresh-1","expiresIn":"3600"})"));
    run(client().updateDisplayName("Ada Lovelace"));

    const auto updates = requestsTo(kUpdatePath);
    ASSERT_EQ(updates.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(updates[0].body).object();
    // The update is authorised with the id token held at the time, idtok-1.
    EXPECT_EQ(body.value("idToken").toString(), "idtok-1");
    EXPECT_EQ(body.value("displayName").toString(), "Ada Lovelace");
    EXPECT_EQ(body.value("returnSecureToken"), QJsonValue(true));

    const User renamed{"uid-1", QStringLiteral("ada@example.com"), QStringLiteral("Ada Lovelace")};
    EXPECT_EQ(client().currentUser(), renamed);
    EXPECT_EQ(run(client().idToken()), "id-u");
    drainQueuedCalls();
    EXPECT_EQ(heard, QList<std::optional<User>>{renamed});

    server.enqueue(kUpdatePath, LoopbackHttpServer::Response::json(400, serviceError("INVALID_ID_TOKEN")));
    // A rejected rename leaves the earlier, renamed user in place.
    EXPECT_EQ(failureOf(client().updateDisplayName("Other")), Kind::Rejected);
    EXPECT_EQ(client().currentUser(), renamed);
}

TEST_F(RestIdentityClientTest, SignOutDeletesTheRefreshTokenFirstAndReportsAFailure)
{
    signIn();
    drainQueuedCalls();
    heard.clear();

    // When deleting the refresh token fails, sign-out stops there: user, stored user and cached id
    // token all stay.
    secrets.failNextRemove();
    EXPECT_EQ(failureOf(client().signOut()), Kind::KeyringError);
    EXPECT_EQ(client().currentUser(), kAda);
    EXPECT_TRUE(store.contains(RestIdentityClient::kUserKey));
    EXPECT_EQ(run(client().idToken()), "idtok-1");

    run(client().signOut());
    EXPECT_EQ(client().currentUser(), std::nullopt);
    EXPECT_TRUE(secrets.items.isEmpty());
    EXPECT_FALSE(store.contains(RestIdentityClient::kUserKey));
    EXPECT_EQ(failureOf(client().idToken()), Kind::NotSignedIn);
    drainQueuedCalls();
    EXPECT_EQ(heard, QList<std::optional<User>>{std::nullopt});
}

TEST_F(RestIdentityClientTest, ARestartRestoresTheUserAndRefreshesWithTheStoredToken)
{
    signIn();
    restart();
    EXPECT_EQ(client().currentUser(), kAda);
    server.enqueue(kTokenPath, LoopbackHttpServer::Response::json(200, refreshAnswer("id-after-restart")));
    EXPECT_EQ(run(client().idToken()), "id-after-restart");
    // The first refresh after restart carries refresh-1, read back from the keyring.
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(requestsTo(kTokenPath).value(0).body)).queryItemValue("refresh_token"),
              "refresh-1");

    // A user whose refresh token is gone from the keyring cannot get a token: signed out.
    restart();
    // The settings store still holds the user but the keyring has no token, so the first token
    // request must fail and sign the user out.
    secrets.items.clear();
    EXPECT_EQ(failureOf(client().idToken()), Kind::SessionExpired);
    EXPECT_EQ(client().currentUser(), std::nullopt);
    // A further restart finds no user, so the sign-out also removed the stored user.
    restart();
    EXPECT_EQ(client().currentUser(), std::nullopt);
}

// A locked keyring is neither "no refresh token" nor "deleted": whoever was signed in stays so, and
// whoever was not stays out, at restart, at sign-out and at sign-in alike.
TEST_F(RestIdentityClientTest, ALockedKeyringKeepsEveryoneAsTheyWere)
{
    signIn();
    restart();
    // A locked keyring fails reads as locked, not as not found, so the client must not treat the
    // token as gone.
    secrets.locked = true;
    EXPECT_EQ(failureOf(client().idToken()), Kind::KeyringLocked);
    EXPECT_EQ(client().currentUser(), kAda) << "restored, not signed out";
    EXPECT_EQ(failureOf(client().signOut()), Kind::KeyringLocked) << "no sign-out reported while the token stays";
    EXPECT_EQ(client().currentUser(), kAda);
    EXPECT_TRUE(store.contains(RestIdentityClient::kUserKey));
    EXPECT_EQ(secrets.items.value(RestIdentityClient::kRefreshTokenAccount), "refresh-1");

    secrets.locked = false; // unlocked the desktop's way
    server.enqueue(kTokenPath, LoopbackHttpServer::Response::json(200, refreshAnswer("id-unlocked")));
    EXPECT_EQ(run(client().idToken()), "id-unlocked");
    run(client().signOut());
    EXPECT_EQ(client().currentUser(), std::nullopt);

    // The sign-in answer is good, but a locked keyring cannot take the refresh token, so no user
    // is kept.
    secrets.locked = true;
    server.enqueue(kSignInPath, LoopbackHttpServer::Response::json(200, signInAnswer("uid-1", "idtok-1", "refresh-1")));
    EXPECT_EQ(failureOf(client().signInWithApple({"t", "n", std::nullopt})), Kind::KeyringLocked);
    EXPECT_EQ(client().currentUser(), std::nullopt);
}

TEST_F(RestIdentityClientTest, AnUnconfiguredClientHasNoUserAndRefusesSignIn)
{
    signIn();
    restart(); // a stored user from a configured run
    const QString base = config.identityBaseURL;
    // Each case makes the config unusable in one way; the server's own plain-http loopback URL
    // counts as configured, so plain http is refused here only for another host.
    const QList<std::pair<const char *, std::function<void(AppConfig &)>>> cases{
        {"no API key", [](AppConfig &c) { c.identityApiKey.clear(); }},
        {"no token endpoint", [](AppConfig &c) { c.identityTokenURL.clear(); }},
        {"plain http to another host", [](AppConfig &c) { c.identityBaseURL = "http://example.com/identity"; }},
    };
    for (const auto &[name, change] : cases) {
        SCOPED_TRACE(name);
        // Restored after each case so every case differs from a working config in exactly one
        // field.
        AppConfig saved = config;
        change(config);
        restart();
        EXPECT_FALSE(client().isConfigured());
        EXPECT_EQ(client().currentUser(), std::nullopt);
        const int before = static_cast<int>(server.requests().size());
        EXPECT_EQ(failureOf(client().signInWithGoogle({"i", "a"})), Kind::NotConfigured);
        EXPECT_EQ(failureOf(client().signInWithApple({"i", "n", std::nullopt})), Kind::NotConfigured);
        EXPECT_EQ(failureOf(client().idToken()), Kind::NotSignedIn);
        // An unconfigured client sends no request at all.
        EXPECT_EQ(server.requests().size(), before);
        config = saved;
    }
    restart();
    EXPECT_EQ(client().currentUser(), kAda) << "a missing key does not delete the stored user";
}

TEST_F(RestIdentityClientTest, TokensNeverReachTheLog)
{
    LogCapture log;
    signIn();
    scheduler.advance(3600s);
    server.enqueue(kTokenPath, LoopbackHttpServer::Response::json(400, serviceError("INVALID_REFRESH_TOKEN")));
    failureOf(client().idToken());
    const std::string text = log.text();
    // Besides both tokens, the Google credential pair and the API key also travel in request
    // bodies and URLs, so each is searched for in the captured log.
    for (const char *secret : {"refresh-1", "idtok-1", "google-id", "google-access", "test-key"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
}

} // namespace
