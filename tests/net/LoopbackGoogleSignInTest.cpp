#include "net/LoopbackGoogleSignIn.h"

#include "platform/GoogleSignInError.h"

#include "fakes/FakeLoopbackPeerOwner.h"
#include "fakes/FakeWorkspace.h"
#include "support/CoroutineTestHelpers.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

namespace brevilox {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHttpServer;
using test::TaskProbe;
using Response = LoopbackHttpServer::Response;

QString item(const QUrl &url, const char *name) { return QUrlQuery(url).queryItemValue(QLatin1String(name), QUrl::FullyDecoded); }
QString formItem(const QByteArray &body, const char *name)
{
    return QUrlQuery(QString::fromLatin1(body)).queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
}

// An unsigned JWT whose payload is `payload`.
QString jwt(const QByteArray &payload)
{
    const auto part = [](const QByteArray &bytes) {
        return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"RS256"})") + '.' + part(payload) + QStringLiteral(".c2ln");
}

struct Page {
    int status = 0;
    QByteArray body;
};

class LoopbackGoogleSignInTest : public ::testing::Test {
protected:
    LoopbackGoogleSignInTest()
    {
        config.googleClientID = QStringLiteral("client-1.apps.example.com");
        config.googleAuthorizeURL = QStringLiteral("https://accounts.example.com/o/oauth2/v2/auth");
        config.googleTokenURL = tokenServer.baseUrl().toString() + QStringLiteral("/token");
    }

    std::unique_ptr<LoopbackGoogleSignIn> client()
    {
        return std::make_unique<LoopbackGoogleSignIn>(config, workspace, scheduler, peers);
    }

    // The browser: follows the provider's redirect back to our listener with `query`; its page
    // may still be coming.
    QNetworkReply *follow(const QString &query, const QString &path = QStringLiteral("/"))
    {
        const QUrl authorize = workspace.openedUrls.last();
        QUrl target(item(authorize, "redirect_uri"));
        target.setPath(path);
        target.setQuery(query);
        return browser.get(QNetworkRequest(target));
    }
    // The page the browser ends up with.
    static Page pageOf(QNetworkReply *reply)
    {
        EXPECT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000));
        Page page{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return page;
    }
    // A redirect whose page comes at once.
    Page redirectBack(const QString &query, const QString &path = QStringLiteral("/"))
    {
        return pageOf(follow(query, path));
    }
    QString sentState() const { return item(workspace.openedUrls.last(), "state"); }
    quint16 listenerPort() const { return QUrl(item(workspace.openedUrls.last(), "redirect_uri")).port(); }

    static bool finish(const TaskProbe<GoogleSignInResult> &probe)
    {
        return QTest::qWaitFor([&probe] { return probe.done(); }, 5000);
    }
    static int codeOf(const TaskProbe<GoogleSignInResult> &probe) { return probe.errorAs<GoogleSignInError>().code(); }

    static bool listenerClosed(quint16 port)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        return !socket.waitForConnected(1000);
    }

    AppConfig config;
    test::FakeWorkspace workspace;
    test::ManualScheduler scheduler;
    test::FakeLoopbackPeerOwner peers;
    LoopbackHttpServer tokenServer;
    QNetworkAccessManager browser;
};

TEST_F(LoopbackGoogleSignInTest, CodeFlowWithPkceFromBrowserToTokens)
{
    const QString idToken = jwt(R"({"sub":"1","name":"Ada Lovelace","email":"ada@example.com"})");
    tokenServer.enqueue("/token", Response::json(200, QJsonDocument(QJsonObject{
        {"access_token", "access-1"}, {"id_token", idToken}, {"token_type", "Bearer"}}).toJson()));
    auto signIn = client();
    TaskProbe<GoogleSignInResult> probe(signIn->signIn());

    ASSERT_EQ(workspace.openedUrls.size(), 1);
    const QUrl authorize = workspace.openedUrls[0];
    EXPECT_EQ(authorize.toString(QUrl::RemoveQuery), config.googleAuthorizeURL);
    EXPECT_EQ(item(authorize, "client_id"), config.googleClientID);
    EXPECT_EQ(item(authorize, "response_type"), QStringLiteral("code"));
    EXPECT_EQ(item(authorize, "scope"), QStringLiteral("openid email profile"));
    EXPECT_EQ(item(authorize, "code_challenge_method"), QStringLiteral("S256"));
    EXPECT_GE(sentState().size(), 32);
    const QUrl redirectUri(item(authorize, "redirect_uri"));
    EXPECT_EQ(redirectUri.host(), QStringLiteral("127.0.0.1")) << "loopback only, never every interface";
    EXPECT_GT(redirectUri.port(), 0);

    QNetworkReply *browserPage = follow(QStringLiteral("state=%1&code=4%2Fcode-1&scope=email").arg(sentState()));
    ASSERT_TRUE(finish(probe));
    signIn->finish(true);
    const Page page = pageOf(browserPage);
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("<h1>Signed in</h1>")) << page.body.toStdString();
    ASSERT_FALSE(probe.threw());
    EXPECT_EQ(probe.value().idToken, idToken);
    EXPECT_EQ(probe.value().accessToken, QStringLiteral("access-1"));
    EXPECT_EQ(probe.value().profile, (GoogleSignInResult::Profile{QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.com")}));

    ASSERT_EQ(tokenServer.requests().size(), 1);
    const auto &request = tokenServer.requests()[0];
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(formItem(request.body, "grant_type"), QStringLiteral("authorization_code"));
    EXPECT_EQ(formItem(request.body, "code"), QStringLiteral("4/code-1"));
    EXPECT_EQ(formItem(request.body, "redirect_uri"), redirectUri.toString());
    EXPECT_EQ(formItem(request.body, "client_id"), config.googleClientID);
    EXPECT_FALSE(request.body.contains("client_secret")) << "none configured, none sent";
    // The verifier sent is the one whose SHA-256 went out as the challenge.
    const QString verifier = formItem(request.body, "code_verifier");
    EXPECT_GE(verifier.size(), 43);
    EXPECT_EQ(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
              item(authorize, "code_challenge").toLatin1());

    EXPECT_TRUE(listenerClosed(redirectUri.port()));
}

// The browser that brought the code waits until the sign-in is done here (the identity service
// and the backend come after the tokens): "Signed in" only when it was, else back to the app.
TEST_F(LoopbackGoogleSignInTest, ThePageSaysSignedInOnlyOnceTheSignInIsDoneHere)
{
    struct Case {
        const char *name;
        std::function<void(std::unique_ptr<LoopbackGoogleSignIn> &)> end;
        const char *page;
    };
    const QList<Case> cases{
        {"done", [](auto &signIn) { signIn->finish(true); }, "<h1>Signed in</h1>"},
        {"a later step failed", [](auto &signIn) { signIn->finish(false); }, "<h1>Sign-in not completed</h1>"},
        {"the attempt went away", [](auto &signIn) { signIn.reset(); }, "<h1>Sign-in not completed</h1>"},
    };
    for (const Case &c : cases) {
        tokenServer.enqueue("/token", Response::json(200, R"({"access_token":"access-1"})"));
        auto signIn = client();
        TaskProbe<GoogleSignInResult> probe(signIn->signIn());
        QNetworkReply *browserPage = follow(QStringLiteral("state=%1&code=c").arg(sentState()));
        ASSERT_TRUE(finish(probe)) << c.name;
        ASSERT_FALSE(probe.threw()) << c.name;
        QTest::qWait(100);
        EXPECT_FALSE(browserPage->isFinished()) << c.name << ": the tokens alone are no sign-in";
        c.end(signIn);
        const Page page = pageOf(browserPage);
        EXPECT_EQ(page.status, 200) << c.name;
        EXPECT_TRUE(page.body.contains(c.page)) << c.name << ": " << page.body.toStdString();
        EXPECT_TRUE(page.body.contains("return to Brevilox")) << c.name;
    }
}

TEST_F(LoopbackGoogleSignInTest, FirstRedirectWithOurStateWinsAndTheTokenRequestTimesOut)
{
    tokenServer.enqueue("/token", Response::held());
    auto signIn = client();
    TaskProbe<GoogleSignInResult> probe(signIn->signIn());

    EXPECT_EQ(redirectBack(QStringLiteral("state=forged&code=evil")).status, 400);
    EXPECT_EQ(redirectBack(QStringLiteral("code=evil")).status, 400);
    EXPECT_EQ(redirectBack(QStringLiteral("state=%1&code=c").arg(sentState()), QStringLiteral("/favicon.ico")).status, 404);
    EXPECT_FALSE(probe.done()) << "nothing but our own redirect ends the wait";

    QNetworkReply *first = follow(QStringLiteral("state=%1&code=first").arg(sentState()));
    ASSERT_TRUE(tokenServer.waitForRequests(1));
    EXPECT_EQ(formItem(tokenServer.requests()[0].body, "code"), QStringLiteral("first"));
    const Page late = redirectBack(QStringLiteral("state=%1&code=second").arg(sentState()));
    EXPECT_EQ(late.status, 400) << "a second redirect gets the error page";

    scheduler.advance(29s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(probe.done());
    scheduler.advance(1s);
    ASSERT_TRUE(finish(probe));
    EXPECT_EQ(codeOf(probe), GoogleSignInError::kNetwork);
    EXPECT_EQ(tokenServer.requests().size(), 1);
    const Page firstPage = pageOf(first);
    EXPECT_EQ(firstPage.status, 200);
    EXPECT_TRUE(firstPage.body.contains("Sign-in not completed")) << firstPage.body.toStdString();
}

TEST_F(LoopbackGoogleSignInTest, ErrorRedirectsAndRefusedTokenAnswers)
{
    struct Case {
        const char *name;
        QString redirect;                  // after "state=<ours>&"
        std::optional<Response> token;     // the token endpoint's answer, if it is asked
        int code;
    };
    const QList<Case> cases{
        {"user denied access", "error=access_denied", std::nullopt, GoogleSignInError::kCancelled},
        {"other provider error", "error=invalid_scope", std::nullopt, GoogleSignInError::kRefused},
        {"no code", "scope=email", std::nullopt, GoogleSignInError::kRefused},
        {"token endpoint refuses", "code=c", Response::json(400, R"({"error":"invalid_client"})"), GoogleSignInError::kRefused},
        {"redirect is an answer", "code=c",
         Response{302, "", {{"Location", tokenServer.baseUrl().toEncoded() + "/elsewhere"}}}, GoogleSignInError::kRefused},
        {"no access token", "code=c", Response::json(200, R"({"id_token":"x.y.z"})"), GoogleSignInError::kRefused},
    };
    for (const Case &c : cases) {
        const int before = static_cast<int>(tokenServer.requests().size());
        if (c.token) {
            tokenServer.enqueue("/token", *c.token);
        }
        auto signIn = client();
        TaskProbe<GoogleSignInResult> probe(signIn->signIn());
        EXPECT_EQ(redirectBack(QStringLiteral("state=%1&").arg(sentState()) + c.redirect).status, 200) << c.name;
        ASSERT_TRUE(finish(probe)) << c.name;
        ASSERT_TRUE(probe.threw()) << c.name;
        EXPECT_EQ(codeOf(probe), c.code) << c.name;
        EXPECT_EQ(tokenServer.requests().size(), before + (c.token ? 1 : 0)) << c.name << ": redirects are not followed";
        EXPECT_TRUE(listenerClosed(listenerPort())) << c.name;
    }
}

TEST_F(LoopbackGoogleSignInTest, CancelEndsTheAttemptAndClosesTheListener)
{
    auto signIn = client();
    TaskProbe<GoogleSignInResult> probe(signIn->signIn());
    const quint16 port = listenerPort();
    signIn->cancel();
    ASSERT_TRUE(finish(probe));
    EXPECT_EQ(codeOf(probe), GoogleSignInError::kCancelled);
    EXPECT_TRUE(listenerClosed(port));

    // Cancelling during the token exchange aborts the request; so does destroying the attempt.
    for (const bool destroy : {false, true}) {
        tokenServer.enqueue("/token", Response::held());
        const int before = static_cast<int>(tokenServer.requests().size());
        auto second = client();
        TaskProbe<GoogleSignInResult> exchanging(second->signIn());
        QNetworkReply *waiting = follow(QStringLiteral("state=%1&code=c").arg(sentState()));
        ASSERT_TRUE(tokenServer.waitForRequests(before + 1));
        if (destroy) {
            second.reset();
        } else {
            second->cancel();
        }
        ASSERT_TRUE(finish(exchanging)) << destroy;
        EXPECT_EQ(codeOf(exchanging), GoogleSignInError::kCancelled) << destroy;
        EXPECT_TRUE(pageOf(waiting).body.contains("Sign-in not completed")) << destroy;
    }
}

// The listener's port and state can be read by every local user: a connection from another user
// is closed unread, so the browser's own redirect still signs in.
TEST_F(LoopbackGoogleSignInTest, AnotherUsersConnectionIsClosedUnreadAndOursStillSignsIn)
{
    tokenServer.enqueue("/token", Response::json(200, R"({"access_token":"access-1"})"));
    auto signIn = client();
    TaskProbe<GoogleSignInResult> probe(signIn->signIn());
    peers.allForeign = true;
    EXPECT_EQ(redirectBack(QStringLiteral("state=%1&code=attacker").arg(sentState())).status, 0) << "no page at all";
    QTest::qWait(50);
    EXPECT_FALSE(probe.done());
    EXPECT_TRUE(tokenServer.requests().isEmpty());
    EXPECT_GT(peers.asked, 0);

    peers.allForeign = false;
    QNetworkReply *ours = follow(QStringLiteral("state=%1&code=ours").arg(sentState()));
    ASSERT_TRUE(finish(probe));
    ASSERT_FALSE(probe.threw());
    signIn->finish(true);
    EXPECT_EQ(pageOf(ours).status, 200);
    ASSERT_EQ(tokenServer.requests().size(), 1);
    EXPECT_EQ(formItem(tokenServer.requests()[0].body, "code"), QStringLiteral("ours"));
}

// A code the token endpoint refuses as not valid came from someone who read our address, not from
// the browser: the attempt goes on, and the browser's redirect that follows signs in.
TEST_F(LoopbackGoogleSignInTest, ARefusedForgedCodeDoesNotEndTheAttempt)
{
    tokenServer.enqueue("/token", Response::json(400, R"({"error":"invalid_grant"})"));
    tokenServer.enqueue("/token", Response::json(200, R"({"access_token":"access-1"})"));
    auto signIn = client();
    TaskProbe<GoogleSignInResult> probe(signIn->signIn());
    const Page forged = redirectBack(QStringLiteral("state=%1&code=forged").arg(sentState()));
    EXPECT_EQ(forged.status, 200);
    EXPECT_TRUE(forged.body.contains("Sign-in not completed")) << forged.body.toStdString();
    ASSERT_TRUE(tokenServer.waitForRequests(1));
    QTest::qWait(100);
    EXPECT_FALSE(probe.done());

    QNetworkReply *real = follow(QStringLiteral("state=%1&code=real").arg(sentState()));
    ASSERT_TRUE(finish(probe));
    signIn->finish(true);
    EXPECT_TRUE(pageOf(real).body.contains("<h1>Signed in</h1>"));
    ASSERT_FALSE(probe.threw());
    EXPECT_EQ(probe.value().accessToken, QStringLiteral("access-1"));
    ASSERT_EQ(tokenServer.requests().size(), 2);
    EXPECT_EQ(formItem(tokenServer.requests()[1].body, "code"), QStringLiteral("real"));
}

// Hundreds of connections that never finish their request line: the listener holds only a few of
// them at a time (the oldest make way), the browser still gets in, and the rest are closed once
// their few seconds are up.
TEST_F(LoopbackGoogleSignInTest, AFloodOfHalfSentRequestsNeitherBlocksTheBrowserNorHoldsDescriptors)
{
    tokenServer.enqueue("/token", Response::held());
    const auto openDescriptors = [] { return QDir(QStringLiteral("/proc/self/fd")).count(); };
    auto signIn = client();
    TaskProbe<GoogleSignInResult> probe(signIn->signIn());
    const quint16 port = listenerPort();
    QTest::qWait(50);
    const qsizetype before = openDescriptors();

    constexpr int kFlood = 300;
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < kFlood; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        socket->write("GET /?state=" + sentState().toLatin1().left(8));
        flood.push_back(std::move(socket));
        QCoreApplication::processEvents(); // the listener accepts as they come, as the app would
    }
    QTest::qWait(500);
    const auto stillOpen = [&flood] {
        return std::count_if(flood.begin(), flood.end(),
                             [](const auto &s) { return s->state() == QAbstractSocket::ConnectedState; });
    };
    // Ours are the flood's own ends; the listener's side keeps at most its few.
    EXPECT_LE(openDescriptors() - before, kFlood + LoopbackGoogleSignIn::kMaxConnections + 8);
    EXPECT_LE(stillOpen(), LoopbackGoogleSignIn::kMaxConnections);

    QNetworkReply *browserPage = follow(QStringLiteral("state=%1&code=c").arg(sentState()));
    ASSERT_TRUE(tokenServer.waitForRequests(1));

    // The last few are closed when their time is up, not before.
    scheduler.advance(LoopbackGoogleSignIn::kRequestLineTimeout - 1s);
    QTest::qWait(100);
    EXPECT_GT(stillOpen(), 0);
    scheduler.advance(1s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stillOpen() == 0; }, 2000));
    signIn->cancel();
    ASSERT_TRUE(finish(probe));
    EXPECT_EQ(pageOf(browserPage).status, 200);
}

// A browser that does not show the consent page is told, with the page's address; the listener
// stays open, so the page opened by hand still signs in.
TEST_F(LoopbackGoogleSignInTest, ABrowserThatDoesNotShowThePageIsToldAndTheListenerWaits)
{
    tokenServer.enqueue("/token", Response::json(200, R"({"access_token": "at-1", "id_token": "x.e30.y"})"));
    for (const bool startable : {false, true}) {
        SCOPED_TRACE(startable ? "the opener fails afterwards" : "no opener starts");
        workspace.openUrlResult = startable;
        QList<QUrl> pages;
        int failures = 0;
        auto signIn = client();
        signIn->setPageEvents({[&pages](const QUrl &page) { pages << page; }, [&failures] { ++failures; }});
        TaskProbe<GoogleSignInResult> probe(signIn->signIn());
        ASSERT_FALSE(workspace.openFailures.isEmpty());
        if (startable) {
            EXPECT_EQ(failures, 0);
            workspace.openFailures.last()();
        }
        EXPECT_EQ(failures, 1);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(pages[0], workspace.openedUrls.last());
        EXPECT_FALSE(probe.done());
        if (!startable) {
            signIn->cancel();
            ASSERT_TRUE(finish(probe));
            continue;
        }
        QNetworkReply *browserPage = follow(QStringLiteral("state=%1&code=c").arg(sentState()));
        ASSERT_TRUE(finish(probe));
        EXPECT_FALSE(probe.threw());
        signIn->finish(true);
        EXPECT_EQ(pageOf(browserPage).status, 200);
        workspace.openFailures.last()();
        EXPECT_EQ(failures, 1) << "nothing is told once the attempt ended";
    }
    workspace.openUrlResult = true;
}

TEST_F(LoopbackGoogleSignInTest, UnconfiguredFailsBeforeAnythingOpens)
{
    const QList<std::pair<const char *, std::function<void(AppConfig &)>>> cases{
        {"no client id", [](AppConfig &c) { c.googleClientID.clear(); }},
        {"no authorise address", [](AppConfig &c) { c.googleAuthorizeURL.clear(); }},
        {"no token address", [](AppConfig &c) { c.googleTokenURL.clear(); }},
        {"plain http token address", [](AppConfig &c) { c.googleTokenURL = QStringLiteral("http://oauth.example.com/token"); }},
    };
    for (const auto &[name, change] : cases) {
        AppConfig broken = config;
        change(broken);
        EXPECT_FALSE(LoopbackGoogleSignIn::isConfigured(broken)) << name;
        LoopbackGoogleSignIn signIn(broken, workspace, scheduler, peers);
        TaskProbe<GoogleSignInResult> probe(signIn.signIn());
        ASSERT_TRUE(probe.done()) << name;
        EXPECT_EQ(codeOf(probe), GoogleSignInError::kUnconfigured) << name;
    }
    EXPECT_TRUE(workspace.openedUrls.isEmpty());
    EXPECT_TRUE(LoopbackGoogleSignIn::isConfigured(config));
}

TEST_F(LoopbackGoogleSignInTest, AConfiguredSecretIsSentButNeverLogged)
{
    config.googleClientSecret = QStringLiteral("very-secret-value");
    tokenServer.enqueue("/token", Response::json(500, R"({"error":"server_error"})"));
    test::LogCapture log;
    auto signIn = client();
    TaskProbe<GoogleSignInResult> probe(signIn->signIn());
    redirectBack(QStringLiteral("state=%1&code=the-code").arg(sentState()));
    ASSERT_TRUE(finish(probe));
    ASSERT_EQ(tokenServer.requests().size(), 1);
    EXPECT_EQ(formItem(tokenServer.requests()[0].body, "client_secret"), config.googleClientSecret);
    for (const char *secret : {"very-secret-value", "the-code", "code_verifier"}) {
        EXPECT_EQ(log.text().find(secret), std::string::npos) << secret;
        EXPECT_EQ(probe.errorAs<GoogleSignInError>().detail().indexOf(QLatin1String(secret)), -1) << secret;
    }
}

} // namespace
} // namespace brevilox
