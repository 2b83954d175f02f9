/*
 * Runs TextProcessingService end to end against a local HTTP server. The fixture builds everything
 * over one temporary SettingsStore: a fake secret store holding tok-1 behind KeychainManager, a
 * UserDefaultsManager marked signed in, a DeviceManager, and a ManualScheduler that decides when
 * the 30-second time-out fires. Calls are wrapped in TaskProbe and driven by Qt's event loop until
 * done. Tests queue answers on the server, then check the requests it saw and the ProcessingError
 * kind, including any wrapped NetworkError or TransportError. A 401 clears the session unless a
 * new token was saved meanwhile.
 */
#include "core/auth/KeychainManager.h"
#include "core/backend/NetworkError.h"
#include "core/backend/ProcessingError.h"
#include "base/SettingsStore.h"
#include "core/backend/TextProcessingService.h"
#include "base/TransportError.h"
#include "core/store/UserDefaultsManager.h"

#include "fakes/FakeSecretStore.h"
#include "fakes/FakeSystemInfo.h"
#include "support/CoroutineTestHelpers.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

namespace brevilox {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpServer;
using test::TaskProbe;
using Kind = ProcessingError::Kind;
using Response = LoopbackHttpServer::Response;

// A body that is not a JSON object gives an empty object, so bodies compare by content regardless
// of key order or spacing.
QJsonObject parsed(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// The wrapped error of a networkError, if it is of type E.
template<typename E>
std::optional<E> underlyingAs(const ProcessingError &error)
{
    // An error without a wrapped exception gives nullopt.
    if (!error.underlying()) {
        return std::nullopt;
    }
    // The stored exception's type can only be tested by rethrowing; a wrapped exception of another
    // type falls into catch(...) and also gives nullopt.
    try {
        std::rethrow_exception(error.underlying());
    } catch (const E &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

class TextProcessingServiceTest : public ::testing::Test {
protected:
    static inline const QString kToken = QStringLiteral("tok-1");

    void SetUp() override
    {
        // The token goes straight into the fake under the keychain's account name, so the first
        // getToken reads it from the store.
        secrets.items.insert(KeychainManager::kAccount, kToken.toUtf8());
        defaults.setLoggedIn(true);
        // The loopback server is plain http, which BackendRequest accepts for loopback hosts.
        service = makeService(server.baseUrl().toString());
    }

    std::unique_ptr<TextProcessingService> makeService(const QString &baseURL)
    {
        AppConfig config = AppConfig::defaults();
        config.backendBaseURL = baseURL;
        // Each new service reuses the fixture's keychain, defaults, device and scheduler, so only
        // the base URL differs.
        return std::make_unique<TextProcessingService>(config, device, keychain, defaults, scheduler);
    }

    TaskProbe<QString> run(const QString &text = QStringLiteral("Hello"), CancellationToken cancel = {})
    {
        // These arguments mean: no command parameter, no modifiers, not a retry, no previous
        // result.
        return TaskProbe<QString>(service->processText(QStringLiteral("grammar"), std::nullopt, text, {}, false,
                                                       std::nullopt, std::move(cancel)));
    }

    // The token as the keychain reports it (the fake store answers without waiting).
    std::optional<QString> storedToken()
    {
        // The fake answers at once, so getToken must already be finished without running the event
        // loop.
        TaskProbe<std::optional<QString>> probe(keychain.getToken());
        EXPECT_TRUE(probe.done());
        return probe.done() && !probe.threw() ? probe.value() : std::nullopt;
    }

    static bool finish(const TaskProbe<QString> &probe)
    {
        // Spins the event loop for up to five seconds, which both the server and the service need
        // in order to progress.
        return QTest::qWaitFor([&probe] { return probe.done(); }, 5000);
    }

    // Runs one call against `answer` and returns its error (or fails the test if it returned).
    ProcessingError failureFor(Response answer)
    {
        // Queues exactly one answer for the path.
        server.enqueue("/processText", std::move(answer));
        TaskProbe<QString> probe = run();
        EXPECT_TRUE(finish(probe));
        EXPECT_TRUE(probe.threw());
        return probe.errorAs<ProcessingError>();
    }

    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("group.com.brevilox.json"))};
    test::FakeSecretStore secrets;
    test::FakeSystemInfo system;
    KeychainManager keychain{secrets, store};
    UserDefaultsManager defaults{store};
    DeviceManager device{store, system, AppConfig::defaults()};
    test::ManualScheduler scheduler;
    LoopbackHttpServer server;
    std::unique_ptr<TextProcessingService> service;
};

TEST_F(TextProcessingServiceTest, WithoutAStoredTokenNothingIsSentEvenWhenMarkedSignedIn)
{
    // Defaults still say signed in, so this shows that the stored token, not the flag, decides
    // whether a request is made.
    secrets.items.clear();
    ASSERT_TRUE(defaults.isLoggedIn());

    TaskProbe<QString> probe = run();
    ASSERT_TRUE(finish(probe));
    EXPECT_EQ(probe.errorAs<ProcessingError>().kind(), Kind::NotAuthenticated);
    QTest::qWait(50); // a request, had one been started, would have arrived by now
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(TextProcessingServiceTest, AnUnusableBackendAddressFailsAsInvalidURLWithoutARequest)
{
    // An empty address, plain http to a non-loopback host, a non-http scheme and https with user
    // info all fail before any request.
    for (const QString &base : {QString(), QStringLiteral("http://example.com"), QStringLiteral("ftp://127.0.0.1"),
                                QStringLiteral("https://user:pw@example.com")}) {
        service = makeService(base);
        TaskProbe<QString> probe = run();
        ASSERT_TRUE(finish(probe)) << base.toStdString();
        const auto error = probe.errorAs<ProcessingError>();
        EXPECT_EQ(error.kind(), Kind::NetworkError) << base.toStdString();
        const auto network = underlyingAs<NetworkError>(error);
        ASSERT_TRUE(network) << base.toStdString();
        EXPECT_EQ(network->kind(), NetworkError::Kind::InvalidURL);
        EXPECT_EQ(error.description(), QStringLiteral("Network error: Invalid URL"));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(TextProcessingServiceTest, SendsTheStoredTokenAndDeviceHeadersWithTheTextUnchanged)
{
    server.enqueue("/processText", Response::json(200, R"({"result":"Fixed"})"));
    // Newline, quotes, a dash, non-ASCII characters and a trailing space must reach the server
    // unchanged as originalText.
    const QString text = QStringLiteral("Zeile 1\n\"Zitat\" – ünïcode 🫥 ");
    TaskProbe<QString> probe(service->processText(
        QStringLiteral("translate"), QStringLiteral("de"), text,
        {{QStringLiteral("tone"), {QStringLiteral("formal"), QStringLiteral("warm")}},
         {QStringLiteral("format"), {QStringLiteral("email")}}},
        true, QStringLiteral("Old answer")));
    ASSERT_TRUE(finish(probe));
    ASSERT_FALSE(probe.threw());
    EXPECT_EQ(probe.value(), QStringLiteral("Fixed"));

    ASSERT_EQ(server.requests().size(), 1);
    const auto &request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/processText");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("X-Device-ID"), device.deviceId().toUtf8());
    EXPECT_EQ(request.header("X-App-Version"), device.appVersion().toUtf8());
    EXPECT_EQ(request.header("X-OS-Version"), device.osVersion().toUtf8());
    EXPECT_EQ(request.header("X-Device-Model"), device.deviceModel().toUtf8());
    // Compared as parsed objects, so key order and whitespace in the body do not matter.
    EXPECT_EQ(parsed(request.body), parsed(R"({
        "command": "translate", "commandParameter": "de", "originalText": "Zeile 1\n\"Zitat\" – ünïcode 🫥 ",
        "isRetry": true, "previousResult": "Old answer",
        "modifiers": [{"category": "tone", "values": ["formal", "warm"]},
                      {"category": "format", "values": ["email"]}]})"));
}

TEST_F(TextProcessingServiceTest, OptionalBodyKeysAreLeftOutRatherThanSentEmpty)
{
    struct Case {
        const char *name;
        bool isRetry;
        std::optional<QString> previous;
        QByteArray expected;
    };
    // previousResult is sent only on a retry and only when present. An empty string still counts
    // as present and is sent as "".
    const Case cases[] = {
        {"first run ignores a previous result", false, QStringLiteral("old"),
         R"({"command":"grammar","originalText":"Hi","isRetry":false})"},
        {"retry without a previous result", true, std::nullopt,
         R"({"command":"grammar","originalText":"Hi","isRetry":true})"},
        {"retry with an empty previous result", true, QString(""),
         R"({"command":"grammar","originalText":"Hi","isRetry":true,"previousResult":""})"},
    };
    int sent = 0;
    for (const Case &c : cases) {
        server.enqueue("/processText", Response::json(200, R"({"result":"ok"})"));
        TaskProbe<QString> probe(
            service->processText(QStringLiteral("grammar"), std::nullopt, QStringLiteral("Hi"), {}, c.isRetry, c.previous));
        ASSERT_TRUE(finish(probe)) << c.name;
        ASSERT_EQ(server.requests().size(), ++sent) << c.name;
        EXPECT_EQ(parsed(server.requests().last().body), parsed(c.expected)) << c.name;
        // Later runs answer from the keychain's cache: it must still hold the whole token.
        EXPECT_EQ(server.requests().last().header("Authorization"), "Bearer tok-1") << c.name;
    }
}

TEST_F(TextProcessingServiceTest, MapsSuccessfulAnswers)
{
    struct Case {
        QByteArray body;
        std::optional<QString> result; // else the error below
        Kind kind = Kind::InvalidResponse;
        QString description = {};
    };
    // A string result is returned only when no error string comes with it. A non-null error
    // becomes ProcessingFailed with the server's text, even beside a result. A missing or null
    // result with no error is InvalidResponse, while a null error and unknown keys are ignored.
    // Wrong-typed fields, an array, HTML or an empty body fail decoding and surface as
    // NetworkError wrapping a DecodingError.
    const Case cases[] = {
        {R"({"result":"Done."})", QStringLiteral("Done.")},
        {R"({"result":""})", QString("")},
        {R"({"result":"Done.","error":null,"errorCode":"X","extra":[1]})", QStringLiteral("Done.")},
        {R"({"result":"Done.","error":"Quota used up"})", std::nullopt, Kind::ProcessingFailed,
         QStringLiteral("Text processing failed: Quota used up")},
        {R"({"error":""})", std::nullopt, Kind::ProcessingFailed, QStringLiteral("Text processing failed: ")},
        {R"({})", std::nullopt, Kind::InvalidResponse, QStringLiteral("Invalid response from server")},
        {R"({"result":null,"errorCode":"E1"})", std::nullopt, Kind::InvalidResponse},
        // Not an answer of the agreed shape: strict decoding fails the whole answer.
        {R"({"result":42})", std::nullopt, Kind::NetworkError},
        {R"({"result":"x","error":false})", std::nullopt, Kind::NetworkError},
        {R"(["result"])", std::nullopt, Kind::NetworkError},
        {"<html>Bad gateway</html>", std::nullopt, Kind::NetworkError},
        {"", std::nullopt, Kind::NetworkError},
    };
    for (const Case &c : cases) {
        server.enqueue("/processText", Response::json(200, c.body));
        TaskProbe<QString> probe = run();
        ASSERT_TRUE(finish(probe)) << c.body.toStdString();
        if (c.result) {
            ASSERT_FALSE(probe.threw()) << c.body.toStdString();
            EXPECT_EQ(probe.value(), *c.result);
            continue;
        }
        ASSERT_TRUE(probe.threw()) << c.body.toStdString();
        const auto error = probe.errorAs<ProcessingError>();
        EXPECT_EQ(error.kind(), c.kind) << c.body.toStdString();
        if (!c.description.isEmpty()) {
            EXPECT_EQ(error.description(), c.description);
        }
        if (c.kind == Kind::NetworkError) {
            const auto decoding = underlyingAs<NetworkError>(error);
            ASSERT_TRUE(decoding) << c.body.toStdString();
            EXPECT_EQ(decoding->kind(), NetworkError::Kind::DecodingError);
            EXPECT_TRUE(error.description().startsWith(QStringLiteral("Network error: ")));
        }
    }
}

TEST_F(TextProcessingServiceTest, MapsOtherStatusesWithoutReadingTheBody)
{
    struct Case {
        int status;
        QByteArray body;
        Kind kind;
    };
    // Only 429 maps to RateLimited. Every other non-200 status is InvalidResponse and its body is
    // not decoded, including 304 and a 400 carrying a JSON error.
    const Case cases[] = {
        {429, "slow down", Kind::RateLimited},
        {429, R"({"result":"ignored"})", Kind::RateLimited},
        {500, R"({"result":"ignored"})", Kind::InvalidResponse},
        {503, "", Kind::InvalidResponse},
        {404, "not json", Kind::InvalidResponse},
        {400, R"({"error":"bad"})", Kind::InvalidResponse},
        {304, "", Kind::InvalidResponse},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(failureFor(Response::json(c.status, c.body)).kind(), c.kind) << c.status;
    }
    // None of these statuses touches the stored token or the signed-in flag.
    EXPECT_EQ(secrets.items.value(KeychainManager::kAccount), kToken.toUtf8()) << "only a 401 ends the session";
    EXPECT_TRUE(defaults.isLoggedIn());
}

TEST_F(TextProcessingServiceTest, ARedirectIsAnAnswerAndTheBearerNeverGoesElsewhere)
{
    // A second server is the redirect target; its request list stays empty only if no redirect is
    // followed.
    LoopbackHttpServer elsewhere;
    const QByteArray target = elsewhere.baseUrl().toString().toUtf8() + "/processText";
    for (const int status : {301, 302, 307, 308}) {
        Response redirect = Response::json(status, "");
        redirect.headers.append({"Location", target});
        // Each redirect status counts as a failed answer rather than being followed, so the bearer
        // token stays with the first server.
        EXPECT_EQ(failureFor(redirect).kind(), Kind::InvalidResponse) << status;
    }
    QTest::qWait(50); // a followed redirect would have reached the other server by now
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    EXPECT_EQ(server.requests().size(), 4);
}

TEST_F(TextProcessingServiceTest, TimesOutAfterThirtySecondsOnTheSchedulerAndAbortsTheRequest)
{
    // A held answer keeps the connection open without replying, so only the scheduler's time-out
    // can finish the call.
    server.enqueue("/processText", Response::held());
    TaskProbe<QString> probe = run();
    ASSERT_TRUE(server.waitForRequests(1));

    // At 29.999 s of scheduled time the call must still be pending; the short real wait gives an
    // early finish the chance to show.
    scheduler.advance(29'999ms);
    QTest::qWait(20);
    EXPECT_FALSE(probe.done());

    // The last millisecond reaches 30 s exactly, which fires the time-out.
    scheduler.advance(1ms);
    ASSERT_TRUE(finish(probe));
    const auto error = probe.errorAs<ProcessingError>();
    EXPECT_EQ(error.kind(), Kind::NetworkError);
    const auto transport = underlyingAs<TransportError>(error);
    ASSERT_TRUE(transport);
    EXPECT_EQ(transport->kind(), TransportError::Kind::TimedOut);
    EXPECT_TRUE(error.description().startsWith(QStringLiteral("Network error: ")));
    // The time-out also aborts the HTTP request, so the server sees its connection close.
    EXPECT_TRUE(QTest::qWaitFor([this] { return server.openConnections() == 0; }, 5000));
}

TEST_F(TextProcessingServiceTest, CancellingARunAbortsItsRequest)
{
    server.enqueue("/processText", Response::held());
    CancellationToken cancel;
    TaskProbe<QString> probe = run(QStringLiteral("Hello"), cancel);
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_EQ(server.openConnections(), 1);

    // Cancelling ends the call with a Cancelled TransportError wrapped as a network error, closes
    // the connection, and leaves no time-out pending on the scheduler.
    cancel.cancel();
    ASSERT_TRUE(finish(probe));
    const auto error = probe.errorAs<ProcessingError>();
    EXPECT_EQ(error.kind(), Kind::NetworkError);
    const auto transport = underlyingAs<TransportError>(error);
    ASSERT_TRUE(transport);
    EXPECT_EQ(transport->kind(), TransportError::Kind::Cancelled);
    EXPECT_TRUE(QTest::qWaitFor([this] { return server.openConnections() == 0; }, 5000));
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "the time-out timer is released";
}

TEST_F(TextProcessingServiceTest, ADroppedConnectionIsANetworkError)
{
    // Qt sends a request once more when the connection closes before any answer: drop every try.
    server.setDefault("/processText", Response::dropped());
    // Both the queued answer and the default drop the connection, so Qt's repeat attempt is
    // dropped too.
    const auto error = failureFor(Response::dropped());
    EXPECT_EQ(error.kind(), Kind::NetworkError);
    EXPECT_TRUE(underlyingAs<TransportError>(error));
}

TEST_F(TextProcessingServiceTest, A401EndsTheSessionInASeparateStepAfterTheThrow)
{
    // Seeds a counter, a legacy token in defaults and a 401 answer, so the test can see what the
    // session clean-up removes.
    store.setInteger(UserDefaultsManager::kKeyboardAppliedCount, 3);
    defaults.setAuthToken(QStringLiteral("legacy"));
    server.enqueue("/processText", Response::json(401, R"({"error":"expired"})"));

    bool caught = false;
    bool tokenStoredAtThrow = false;
    // Records whether the token was still stored at the moment the error was caught.
    auto caller = [&]() -> QCoro::Task<> {
        try {
            co_await service->processText(QStringLiteral("grammar"), std::nullopt, QStringLiteral("Hi"), {}, false,
                                          std::nullopt);
        } catch (const ProcessingError &error) {
            caught = error.kind() == Kind::NotAuthenticated;
            tokenStoredAtThrow = secrets.items.contains(KeychainManager::kAccount);
        }
    };
    const QCoro::Task<> running = caller();
    ASSERT_TRUE(QTest::qWaitFor([&] { return caught; }, 5000));
    EXPECT_TRUE(tokenStoredAtThrow) << "the caller hears of the 401 before the clean-up runs";

    // The clean-up finishes later. It signs out, deletes the keychain token so the cached read
    // gives nullopt, clears the legacy token and removes the keyboard applied count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !defaults.isLoggedIn(); }, 5000));
    EXPECT_FALSE(secrets.items.contains(KeychainManager::kAccount));
    EXPECT_EQ(storedToken(), std::nullopt);
    EXPECT_EQ(defaults.authToken(), std::nullopt);
    EXPECT_FALSE(store.contains(UserDefaultsManager::kKeyboardAppliedCount));
}

TEST_F(TextProcessingServiceTest, ALate401LeavesASessionOpenedMeanwhileAlone)
{
    server.enqueue("/processText", Response::json(401, "{}"));
    TaskProbe<QString> probe = run(); // the old token has been read and sent
    // With the fake store, saving tok-2 completes at once, before the 401 reaches the service.
    TaskProbe<bool> saved(keychain.saveToken(QStringLiteral("tok-2")));
    ASSERT_TRUE(saved.done() && saved.value());

    ASSERT_TRUE(finish(probe));
    EXPECT_EQ(probe.errorAs<ProcessingError>().kind(), Kind::NotAuthenticated);
    EXPECT_EQ(server.requests().first().header("Authorization"), "Bearer tok-1");
    QTest::qWait(50); // room for the clean-up to run
    // Because a new token was saved after the request went out, the 401 clean-up leaves tok-2, its
    // cached value and the signed-in flag in place.
    EXPECT_EQ(secrets.items.value(KeychainManager::kAccount), "tok-2");
    EXPECT_EQ(storedToken(), QStringLiteral("tok-2"));
    EXPECT_TRUE(defaults.isLoggedIn());
}

} // namespace
} // namespace brevilox
