/*
 * Tests how WebSignInUrls builds the authorisation address and checks callback addresses, then
 * tests WebSignInSession against a fake workspace and a real AuthCallbackRouter. start takes a
 * state and a nonce, opens the address through the workspace and registers the state with the
 * router, and it returns a task that a TaskProbe watches. router.deliver hands a callback only to
 * the attempt with the matching state, and that attempt ends with the parse result. Each session
 * starts once. Cancelling or destroying a session ends a pending attempt as Cancelled and removes
 * it from the router, and page events report the address when the browser fails to open.
 */
#include "platform/linux/WebSignInSession.h"
#include "net/WebSignInUrls.h"

#include "fakes/FakeWorkspace.h"
#include "support/CoroutineTestHelpers.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace brevilox {
namespace {

using test::TaskProbe;
using Kind = WebSignInError::Kind;

// The trailing slash on the authorisation base and the /v1 path on the backend base are
// deliberate. The expected address shows the authorize path added without a doubled slash, and
// appleWebCallback added after /v1.
AppConfig configured()
{
    AppConfig config;
    config.appleAuthorizeBaseURL = QStringLiteral("https://accounts.example.com/");
    config.backendBaseURL = QStringLiteral("https://api.example.com/v1");
    return config;
}

// --- the authorisation address -----------------------------------------------------------------

TEST(WebSignInUrlsTest, TheAuthorisationAddressHasTheSevenItemsInOrder)
{
    // The state holds '.', '_' and '-'. The decoded items must give it back unchanged.
    const std::optional<QUrl> url = WebSignInUrls::authorizeURL(configured(), QStringLiteral("st-1.x_Y"),
                                                                QStringLiteral("abc123"));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toString(QUrl::RemoveQuery), QStringLiteral("https://accounts.example.com/auth/authorize"));
    // The items are compared as a list, so both their order and their values must match.
    const QList<QPair<QString, QString>> expected{
        {"client_id", "com.brevilox.app.signin"},
        {"redirect_uri", "https://api.example.com/v1/appleWebCallback"},
        {"response_type", "code id_token"},
        {"response_mode", "form_post"},
        {"scope", "name email"},
        {"state", "st-1.x_Y"},
        {"nonce", "abc123"},
    };
    EXPECT_EQ(QUrlQuery(*url).queryItems(QUrl::FullyDecoded), expected);
    // Spaces are %20, never "+" (which a server would read back as a plus).
    const QString raw = url->query(QUrl::FullyEncoded);
    EXPECT_TRUE(raw.contains(QStringLiteral("response_type=code%20id_token"))) << raw.toStdString();
    EXPECT_TRUE(raw.contains(QStringLiteral("scope=name%20email"))) << raw.toStdString();
}

TEST(WebSignInUrlsTest, NoAddressWithoutSafeBases)
{
    struct Case {
        const char *name;
        QString authorizeBase;
        QString backendBase;
        bool builds;
    };
    // Both bases must be https and free of a query. The only exception is plain http on a loopback
    // host, which builds.
    const QList<Case> cases{
        {"missing authorisation base", "", "https://api.example.com", false},
        {"plain http authorisation base", "http://accounts.example.com", "https://api.example.com", false},
        {"missing backend base", "https://accounts.example.com", "", false},
        {"plain http backend base", "https://accounts.example.com", "http://api.example.com", false},
        {"base with a query", "https://accounts.example.com?x=1", "https://api.example.com", false},
        {"loopback development server", "http://127.0.0.1:8123", "http://localhost:8123", true},
    };
    for (const Case &c : cases) {
        // Each case uses a fresh config with only the two bases set, so no other field can decide
        // the result.
        AppConfig config;
        config.appleAuthorizeBaseURL = c.authorizeBase;
        config.backendBaseURL = c.backendBase;
        EXPECT_EQ(WebSignInUrls::authorizeURL(config, QStringLiteral("s"), QStringLiteral("n")).has_value(), c.builds)
            << c.name;
    }
}

// --- the callback, check by check --------------------------------------------------------------

TEST(WebSignInUrlsTest, EveryCheckOfTheCallbackInOrder)
{
    using Outcome = std::variant<WebSignInResult, WebSignInError>;
    // ok builds a successful outcome. The name and the e-mail are absent unless given.
    const auto ok = [](const char *token, std::optional<PersonName> name = {}, std::optional<QString> email = {}) {
        return Outcome(WebSignInResult{QString::fromUtf8(token), std::move(name), std::move(email)});
    };
    // user percent-encodes the JSON so it fits as a single query value. For example, {"name"
    // becomes %7B%22name%22.
    const auto user = [](const char *json) { return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(json))); };
    struct Case {
        const char *name;
        QString url;
        Outcome expected;
    };
    const QString base = QStringLiteral("brevilox-auth://callback?");
    // The cases follow the order of the checks: scheme, then query, state, error, token and
    // finally user. For example, "state=X&error=..." reports a state mismatch, not a cancel,
    // because the state is checked first. Also, "state=X&state=S" fails because only the first
    // state is read.
    const QList<Case> cases{
        {"token only", base + "state=S&id_token=T", ok("T")},
        {"host, path and other items are ignored", "brevilox-auth:/x/y?code=c&state=S&id_token=T&extra=1", ok("T")},
        {"other scheme", "https://callback?state=S&id_token=T", WebSignInError::malformedCallback()},
        {"no scheme", "callback?state=S&id_token=T", WebSignInError::malformedCallback()},
        {"scheme checked before the state", "https://callback?state=other", WebSignInError::malformedCallback()},
        {"no query", "brevilox-auth://callback", WebSignInError::malformedCallback()},
        {"state missing", base + "id_token=T", WebSignInError::stateMismatch()},
        {"state empty", base + "state=&id_token=T", WebSignInError::stateMismatch()},
        {"state differs in case", base + "state=s&id_token=T", WebSignInError::stateMismatch()},
        {"state checked before the error", base + "state=X&error=user_cancelled_authorize",
         WebSignInError::stateMismatch()},
        {"only the first state counts", base + "state=X&state=S&id_token=T", WebSignInError::stateMismatch()},
        {"first state right, second wrong", base + "state=S&state=X&id_token=T", ok("T")},
        {"cancel code", base + "state=S&error=user_cancelled_authorize", WebSignInError::cancelled()},
        {"other error wins over a token", base + "state=S&error=invalid_request&id_token=T",
         WebSignInError::providerError(QStringLiteral("invalid_request"))},
        {"empty error is absent", base + "state=S&error=&id_token=T", ok("T")},
        {"token missing", base + "state=S", WebSignInError::malformedCallback()},
        {"token empty", base + "state=S&id_token=", WebSignInError::malformedCallback()},
        {"given name only and e-mail", base + "state=S&id_token=T&user=" + user(R"({"name":{"firstName":"Ada"},"email":"ada@example.com"})"),
         ok("T", PersonName{QStringLiteral("Ada"), std::nullopt}, QStringLiteral("ada@example.com"))},
        {"empty parts kept as decoded", base + "state=S&id_token=T&user=" + user(R"({"name":{"firstName":"","lastName":"Byron"}})"),
         ok("T", PersonName{QString(""), QStringLiteral("Byron")})},
        {"both parts empty: no name", base + "state=S&id_token=T&user=" + user(R"({"name":{"firstName":"","lastName":""},"email":"a@b.c"})"),
         ok("T", std::nullopt, QStringLiteral("a@b.c"))},
        {"user not JSON", base + "state=S&id_token=T&user=not%20json", ok("T")},
        {"a wrongly typed key fails the whole user", base + "state=S&id_token=T&user=" + user(R"({"name":{"firstName":"Ada"},"email":7})"),
         ok("T")},
        {"null keys are absent", base + "state=S&id_token=T&user=" + user(R"({"name":null,"email":"a@b.c"})"),
         ok("T", std::nullopt, QStringLiteral("a@b.c"))},
    };
    for (const Case &c : cases) {
        // The expected state is "S" in every case, and the two outcomes are compared with the
        // variant's ==.
        const Outcome actual = WebSignInUrls::parseCallback(QUrl(c.url), QStringLiteral("S"));
        EXPECT_TRUE(actual == c.expected) << c.name;
    }
}

// --- one attempt in the browser ----------------------------------------------------------------

class WebSignInSessionTest : public ::testing::Test {
protected:
    TaskProbe<WebSignInResult> start(WebSignInSession &session, const QString &state = QStringLiteral("S"))
    {
        // The nonce is always "hashed", and the test at the next fixture builds its expected
        // address from the same pair.
        return TaskProbe<WebSignInResult>(session.start(state, QStringLiteral("hashed")));
    }
    static Kind kindOf(const TaskProbe<WebSignInResult> &probe) { return probe.errorAs<WebSignInError>().kind(); }

    test::FakeWorkspace workspace;
    AuthCallbackRouter router;
};

TEST_F(WebSignInSessionTest, OpensTheBrowserAndTakesTheCallbackOfItsState)
{
    WebSignInSession session(configured(), workspace, router);
    auto probe = start(session);
    // The browser is opened exactly once, synchronously inside start, and the attempt stays
    // pending until a callback arrives.
    ASSERT_EQ(workspace.openedUrls.size(), 1);
    EXPECT_EQ(workspace.openedUrls[0], *WebSignInUrls::authorizeURL(configured(), "S", "hashed"));
    EXPECT_FALSE(probe.done());

    // deliver returns false when no attempt waits for that state. The pending attempt ignores it.
    EXPECT_FALSE(router.deliver(QUrl("brevilox-auth://callback?state=other&id_token=T")));
    EXPECT_FALSE(probe.done()) << "another attempt's callback does not end this one";
    EXPECT_TRUE(router.deliver(QUrl("brevilox-auth://callback?state=S&id_token=T")));
    ASSERT_TRUE(probe.done());
    ASSERT_FALSE(probe.threw());
    EXPECT_EQ(probe.value().idToken, QStringLiteral("T"));
    // A finished attempt is removed from the router.
    EXPECT_EQ(router.pendingCount(), 0);

    // A second start on the same object fails at once and opens nothing.
    auto again = start(session, QStringLiteral("S2"));
    EXPECT_EQ(kindOf(again), Kind::MalformedCallback) << "one start per object";
    EXPECT_EQ(workspace.openedUrls.size(), 1);
}

TEST_F(WebSignInSessionTest, ACallbackThatFailsItsChecksEndsTheAttemptWithThatError)
{
    WebSignInSession session(configured(), workspace, router);
    auto probe = start(session);
    router.deliver(QUrl("brevilox-auth://callback?state=S&error=user_cancelled_authorize"));
    ASSERT_TRUE(probe.done());
    EXPECT_EQ(kindOf(probe), Kind::Cancelled);
}

TEST_F(WebSignInSessionTest, FailsBeforeOpeningAnythingWhenItCannotStart)
{
    AppConfig insecure = configured();
    insecure.appleAuthorizeBaseURL = QStringLiteral("http://accounts.example.com");
    WebSignInSession unconfigured(insecure, workspace, router);
    // The http base fails the address check, so the attempt fails before the workspace is asked to
    // open anything.
    auto probe = start(unconfigured);
    EXPECT_EQ(kindOf(probe), Kind::MalformedCallback);
    EXPECT_TRUE(workspace.openedUrls.isEmpty());

    // When a state is already registered by another attempt, start also fails as
    // MalformedCallback.
    router.registerAttempt(QStringLiteral("taken"), [](const QUrl &) {});
    WebSignInSession taken(configured(), workspace, router);
    auto third = start(taken, QStringLiteral("taken"));
    EXPECT_EQ(kindOf(third), Kind::MalformedCallback);
}

// A browser that cannot be started at all, or that the desktop reports as failed afterwards, is
// told to the owner along with the page's address; the attempt keeps waiting, and the page opened
// by hand completes it. A report that comes after the attempt ended is dropped.
TEST_F(WebSignInSessionTest, ABrowserThatDoesNotShowThePageIsToldAndTheAttemptWaitsForTheCallback)
{
    // When openUrlResult is false, the failure is reported during start itself. When it is true,
    // the failure reaches the session only when the test calls the callback the fake workspace
    // stored.
    for (const bool startable : {false, true}) {
        SCOPED_TRACE(startable ? "the opener fails afterwards" : "no opener starts");
        workspace.openUrlResult = startable;
        QList<QUrl> pages;
        int failures = 0;
        WebSignInSession session(configured(), workspace, router);
        session.setPageEvents({[&pages](const QUrl &page) { pages << page; }, [&failures] { ++failures; }});
        // The workspace is shared by both loop passes, so the stored reports are counted before
        // start and the new one is found at reports + 1.
        const int reports = int(workspace.openFailures.size());
        auto probe = start(session);
        ASSERT_EQ(workspace.openFailures.size(), reports + 1);
        if (startable) {
            EXPECT_EQ(failures, 0);
            workspace.openFailures.last()();
        }
        EXPECT_EQ(failures, 1);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(pages[0], workspace.openedUrls.last());
        EXPECT_FALSE(probe.done()) << "still waiting for the page opened by hand";

        EXPECT_TRUE(router.deliver(QUrl("brevilox-auth://callback?state=S&id_token=T")));
        ASSERT_TRUE(probe.done());
        ASSERT_FALSE(probe.threw());
        // This report arrives after the attempt succeeded, so it must not reach the failure
        // handler.
        workspace.openFailures.last()();
        EXPECT_EQ(failures, 1) << "nothing is told once the attempt ended";
    }
    // The workspace is a fixture member, so the default is put back for anything run after the
    // loop.
    workspace.openUrlResult = true;
}

TEST_F(WebSignInSessionTest, CancelAndDestructionEndTheAttemptAsCancelledAndStopListening)
{
    WebSignInSession session(configured(), workspace, router);
    auto probe = start(session);
    // cancel ends the attempt synchronously as Cancelled and unregisters it, so a later matching
    // callback finds no one.
    session.cancel();
    ASSERT_TRUE(probe.done());
    EXPECT_EQ(kindOf(probe), Kind::Cancelled);
    EXPECT_EQ(router.pendingCount(), 0);
    EXPECT_FALSE(router.deliver(QUrl("brevilox-auth://callback?state=S&id_token=T")));

    auto owned = std::make_unique<WebSignInSession>(configured(), workspace, router);
    auto second = start(*owned, QStringLiteral("S2"));
    // Destroying the session while it waits does the same as cancel.
    owned.reset();
    ASSERT_TRUE(second.done());
    EXPECT_EQ(kindOf(second), Kind::Cancelled);
    EXPECT_EQ(router.pendingCount(), 0);
}

} // namespace
} // namespace brevilox
