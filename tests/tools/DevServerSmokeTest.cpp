// The stand-in server as developers and the app meet it: its own process, its written
// configuration, and the app's identity client against it.
#include "base/AppConfig.h"
#include "base/SettingsStore.h"
#include "fakes/FakeSecretStore.h"
#include "net/RestIdentityClient.h"

#include "CoroutineTestHelpers.h"
#include "ManualScheduler.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace brevilox;
using namespace brevilox::test;

namespace {

// Turns a valueless task into a Task<bool> so run(), which returns the task's value, can drive it;
// an exception from the inner task passes through the co_await.
QCoro::Task<bool> finishedTask(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// One HTTP exchange as call() saw it; status stays 0 when the reply carries no HTTP status, for
// instance when the deadline ran out first.
struct HttpResult {
    int status = 0;
    QByteArray body;
    QByteArray location;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

class DevServerSmokeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Manual redirects leave 302 answers as they are, so tests can read their Location header
        // instead of the manager following it.
        m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        const QString configPath = m_dir.path() + "/config.json";
        // Port 0 lets the server pick a free port; the real address comes from its first output
        // line.
        m_server.start(QStringLiteral(BREVILOX_DEV_SERVER), {"--port", "0", "--write-config", configPath});
        ASSERT_TRUE(m_server.waitForStarted(5000));
        const QDeadlineTimer deadline(10000);
        // Waits up to 10 seconds, in 100 ms slices, for one full line; if none came, readLine
        // yields empty text and the match below fails.
        while (!m_server.canReadLine() && !deadline.hasExpired()) {
            m_server.waitForReadyRead(100);
        }
        const QString ready = QString::fromUtf8(m_server.readLine()).trimmed();
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("ready on (http://127\\.0\\.0\\.1:\\d+)$")).match(ready);
        ASSERT_TRUE(match.hasMatch()) << ready.toStdString();
        m_base = match.captured(1);

        QFile file(configPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Keys in the written file replace the defaults; keys it lacks keep their default values.
        m_config = AppConfig::defaults();
        m_config.overlay(QJsonDocument::fromJson(file.readAll()).object());
    }

    void TearDown() override
    {
        // Killed rather than asked to stop; the wait reaps the process before the fixture's
        // members go.
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    HttpResult call(const QByteArray &method, const QString &url, const QByteArray &body = {},
                    const QByteArray &contentType = "application/json", const QByteArray &bearer = {})
    {
        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        if (!bearer.isEmpty()) {
            request.setRawHeader("Authorization", "Bearer " + bearer);
        }
        // Any method other than GET is sent as a POST carrying the body.
        QNetworkReply *reply = method == "GET" ? m_network.get(request) : m_network.post(request, body);
        const QDeadlineTimer deadline(5000);
        // Spins the event loop in 20 ms slices until the reply finishes or 5 seconds pass; the
        // test carries on either way.
        while (!reply->isFinished() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        HttpResult result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                          reply->rawHeader("Location")};
        reply->deleteLater();
        return result;
    }

    template<typename T>
    static T run(QCoro::Task<T> task)
    {
        // TaskProbe records the result or exception; pumping events lets the network replies the
        // task awaits arrive.
        TaskProbe<T> probe(std::move(task));
        const QDeadlineTimer deadline(5000);
        while (!probe.done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_TRUE(probe.done());
        // Rethrown so EXPECT_THROW sees a refused sign-in; an unfinished task has already failed
        // the EXPECT above.
        if (probe.threw()) {
            std::rethrow_exception(probe.error());
        }
        return probe.value();
    }

    RestIdentityClient &identity()
    {
        // Built on first use, after SetUp has filled m_config from the server's file, rather than
        // while the fixture's members are built.
        if (!m_identity) {
            m_identity = std::make_unique<RestIdentityClient>(m_config, m_scheduler, m_secrets, m_store);
        }
        return *m_identity;
    }

    // Declaration order matters: m_dir is built before m_store, whose file lives in it, and
    // m_identity is destroyed before the scheduler, secrets and store it was given.
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_base;
    AppConfig m_config;
    QNetworkAccessManager m_network;
    ManualScheduler m_scheduler;
    FakeSecretStore m_secrets;
    SettingsStore m_store{m_dir.path() + "/standard.json"};
    std::unique_ptr<RestIdentityClient> m_identity;
};

TEST_F(DevServerSmokeTest, WritesAConfigurationThatPointsEveryServiceAtItself)
{
    // Each service URL must start with the spawned server's base address.
    for (const QString &url : {m_config.backendBaseURL, m_config.googleAuthorizeURL, m_config.googleTokenURL,
                               m_config.appleAuthorizeBaseURL, m_config.identityBaseURL, m_config.identityTokenURL}) {
        EXPECT_TRUE(url.startsWith(m_base)) << url.toStdString();
    }
    EXPECT_FALSE(m_config.identityApiKey.isEmpty());
    EXPECT_TRUE(identity().isConfigured());
}

TEST_F(DevServerSmokeTest, AppleFlowSignsInAndOpensABackendSessionThatProcessesText)
{
    const QString rawNonce = QStringLiteral("raw-nonce-123");
    // The page gets the hex SHA-256 of the raw nonce; the server keeps it as the token's nonce
    // claim and later compares it with the hash of the nonce sent at sign-in.
    const QString hashed = QString::fromLatin1(QCryptographicHash::hash(rawNonce.toUtf8(), QCryptographicHash::Sha256).toHex());
    QUrl authorize(m_config.appleAuthorizeBaseURL + "/auth/authorize");
    authorize.setQuery(QUrlQuery{{"client_id", "com.brevilox.app.signin"}, {"state", "st-1"}, {"nonce", hashed}});
    const HttpResult page = call("GET", authorize.toString());
    ASSERT_EQ(page.status, 200);
    // A page that says the sign-in is done, then sends the browser on to the callback.
    EXPECT_TRUE(page.body.contains("Signed in as dev.apple@example.com")) << page.body.toStdString();
    const QRegularExpressionMatch refresh =
        QRegularExpression(R"re(http-equiv="refresh" content="0; url=([^"]+)")re").match(QString::fromUtf8(page.body));
    ASSERT_TRUE(refresh.hasMatch()) << page.body.toStdString();
    const QUrl callback = QUrl::fromEncoded(refresh.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&")).toLatin1());
    EXPECT_EQ(callback.scheme(), "brevilox-auth");
    const QUrlQuery items(callback);
    EXPECT_EQ(items.queryItemValue("state"), "st-1");
    EXPECT_EQ(QJsonDocument::fromJson(items.queryItemValue("user", QUrl::FullyDecoded).toUtf8())["email"].toString(),
              "dev.apple@example.com");
    // FullyDecoded undoes the percent-encoding the server applied to the token and user values.
    const QString appleToken = items.queryItemValue("id_token", QUrl::FullyDecoded);

    // The identity platform checks the raw nonce against the hash the page was given.
    EXPECT_THROW(run(identity().signInWithApple({appleToken, "another-nonce", std::nullopt})), std::exception);
    // The raw nonce hashes to the value in the token, so this sign-in succeeds where the one above
    // was refused.
    const IdentityClient::User user = run(identity().signInWithApple({appleToken, rawNonce, std::nullopt}));
    EXPECT_FALSE(user.uid.isEmpty());
    EXPECT_EQ(user.email, QStringLiteral("dev.apple@example.com"));
    // finishedTask gives the valueless update a value that run() can return.
    run(finishedTask(identity().updateDisplayName("Dev Apple")));
    EXPECT_EQ(identity().currentUser()->displayName, QStringLiteral("Dev Apple"));
    // The identity platform's token, which the backend endpoints below take as the bearer.
    const QByteArray idToken = run(identity().idToken()).toLatin1();

    const HttpResult session = call("POST", m_config.backendBaseURL + "/initializeUserSession",
                                    R"({"email":"dev.apple@example.com","name":"Dev Apple","provider":"apple"})",
                                    "application/json", idToken);
    ASSERT_EQ(session.status, 200);
    // The backend reports the uid from the identity token's user_id claim, the same uid the
    // sign-in returned.
    EXPECT_EQ(session.json().value("user").toObject().value("id").toString(), user.uid);
    const QByteArray sessionToken = session.json()["accessToken"].toString().toLatin1();

    EXPECT_EQ(call("POST", m_config.backendBaseURL + "/processText", R"({"command":"grammar","originalText":"x"})",
                   "application/json", idToken).status, 401) << "text processing takes the session token only";
    QSet<QString> answers;
    // Each command takes a different branch of the server's transformation, so seven distinct
    // results show each was routed by its name.
    for (const char *command : {"grammar", "rewrite", "shorten", "expand", "summarize", "reply", "translate"}) {
        const QByteArray body = QJsonDocument(QJsonObject{{"command", command},
                                                          {"originalText", "the quick brown fox jumps over the dog"},
                                                          {"isRetry", false}}).toJson(QJsonDocument::Compact);
        const HttpResult answer = call("POST", m_config.backendBaseURL + "/processText", body, "application/json", sessionToken);
        ASSERT_EQ(answer.status, 200) << command;
        answers.insert(answer.json()["result"].toString());
    }
    EXPECT_EQ(answers.size(), 7) << "every command answers differently";

    // tone is sent as null; the server stores the body and echoes it as given.
    const HttpResult saved = call("POST", m_config.backendBaseURL + "/saveStylePreferences",
                                  R"({"gender":"female","tone":null})", "application/json", idToken);
    EXPECT_EQ(saved.status, 200);
    EXPECT_EQ(saved.json().value("stylePreferences").toObject().value("gender").toString(), "female");
    const HttpResult logout = call("POST", m_config.backendBaseURL + "/logoutUser", R"({"deviceId":"d"})",
                                   "application/json", idToken);
    EXPECT_EQ(logout.status, 200);
    EXPECT_TRUE(logout.json()["success"].toBool());
}

TEST_F(DevServerSmokeTest, GoogleFlowChecksThePkceVerifierOnce)
{
    const QString verifier = QStringLiteral("verifier-0123456789-0123456789-0123456789-abc");
    // S256 challenge: SHA-256 of the verifier, base64url without '=' padding.
    const QString challenge = QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                                      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const QString redirect = QStringLiteral("http://127.0.0.1:45678/callback");
    QUrl authorize(m_config.googleAuthorizeURL);
    authorize.setQuery(QUrlQuery{{"response_type", "code"}, {"client_id", m_config.googleClientID},
                                 {"redirect_uri", redirect}, {"state", "st-2"}, {"code_challenge", challenge},
                                 {"code_challenge_method", "S256"}, {"scope", "openid email profile"}});
    const HttpResult page = call("GET", authorize.toString());
    // A 302, not a page: the server sends the browser back to the loopback redirect_uri with code
    // and state.
    ASSERT_EQ(page.status, 302);
    const QUrl back = QUrl::fromEncoded(page.location);
    EXPECT_EQ(back.toString(QUrl::RemoveQuery), redirect);
    EXPECT_EQ(QUrlQuery(back).queryItemValue("state"), "st-2");
    const QString code = QUrlQuery(back).queryItemValue("code");

    const auto exchange = [&](const QString &withVerifier) {
        QUrlQuery form{{"grant_type", "authorization_code"}, {"code", code}, {"redirect_uri", redirect},
                       {"code_verifier", withVerifier}, {"client_id", m_config.googleClientID}};
        return call("POST", m_config.googleTokenURL, form.toString(QUrl::FullyEncoded).toLatin1(),
                    "application/x-www-form-urlencoded");
    };
    // The wrong verifier is refused, and that attempt already spent the code, so the right
    // verifier then gets 400 too.
    EXPECT_EQ(exchange("wrong-verifier").json()["error"].toString(), "invalid_grant");
    EXPECT_EQ(exchange(verifier).status, 400) << "a code is good for one exchange only";

    // A fresh authorisation with the same query yields a new code for the real exchange.
    const HttpResult again = call("GET", authorize.toString());
    const QString secondCode = QUrlQuery(QUrl::fromEncoded(again.location)).queryItemValue("code");
    // client_id is left out here; the token exchange checks only the code, redirect_uri and
    // verifier.
    QUrlQuery form{{"grant_type", "authorization_code"}, {"code", secondCode}, {"redirect_uri", redirect},
                   {"code_verifier", verifier}};
    const HttpResult tokens = call("POST", m_config.googleTokenURL, form.toString(QUrl::FullyEncoded).toLatin1(),
                                   "application/x-www-form-urlencoded");
    ASSERT_EQ(tokens.status, 200);
    // The identity sign-in needs both tokens; the name in the Google id token becomes the
    // account's display name.
    const IdentityClient::User user = run(identity().signInWithGoogle(
        {tokens.json()["id_token"].toString(), tokens.json()["access_token"].toString()}));
    EXPECT_EQ(user.email, QStringLiteral("dev.google@example.com"));
    EXPECT_EQ(user.displayName, QStringLiteral("Dev Google"));
}

} // namespace
