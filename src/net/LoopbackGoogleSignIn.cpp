#include "net/LoopbackGoogleSignIn.h"

#include "base/LogCategories.h"
#include "base/TransportError.h"
#include "platform/GoogleSignInError.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <algorithm>
#include <deque>
#include <utility>

namespace brevilox {
namespace {

constexpr qint64 kMaxRequestLine = 8 * 1024;

QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomToken(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(data.begin(), data.end());
    return base64Url(data);
}

// Everything but the unreserved characters is percent-encoded (form bodies and query values).
QByteArray formEncoded(const QList<std::pair<const char *, QString>> &items)
{
    QByteArray out;
    for (const auto &[name, value] : items) {
        if (!out.isEmpty()) {
            out += '&';
        }
        out += QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

QString firstValue(const QUrlQuery &query, const char *name)
{
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String(name)) {
            return value;
        }
    }
    return {};
}

void answerPage(QTcpSocket *socket, int status, const QString &title, const QString &message)
{
    const QByteArray body = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
        "<body style=\"font-family:sans-serif;text-align:center;margin-top:4em\"><h1>%1</h1><p>%2</p></body></html>")
                                .arg(title, message)
                                .toUtf8();
    const QByteArray reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Bad Request";
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    head += "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    socket->write(head + body);
    // Answered sockets live on their own until the page is out, even when the listener closes.
    socket->setParent(nullptr);
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
    }
}

// The page the browser waits on while the sign-in goes on here: "Signed in" only once it is done.
void answerOutcome(QTcpSocket *socket, bool signedIn)
{
    if (signedIn) {
        answerPage(socket, 200, QStringLiteral("Signed in"),
                   QStringLiteral("You can close this tab and return to Brevilox."));
    } else {
        answerPage(socket, 200, QStringLiteral("Sign-in not completed"),
                   QStringLiteral("The sign-in did not finish. You can close this tab and return to Brevilox."));
    }
}

bool isSecure(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    return !address.isEmpty() && AppConfig::isSecureServiceURL(url) && !url.hasQuery() && !url.hasFragment();
}

} // namespace

LoopbackGoogleSignIn::LoopbackGoogleSignIn(AppConfig config, Workspace &workspace, Scheduler &scheduler,
                                           const LoopbackPeerOwner &peers)
    : m_config(std::move(config)), m_workspace(workspace), m_scheduler(scheduler), m_peers(peers),
      m_transport(std::make_shared<HttpTransport>(scheduler))
{
}

LoopbackGoogleSignIn::~LoopbackGoogleSignIn()
{
    finish(false);
    cancel();
}

void LoopbackGoogleSignIn::finish(bool signedIn)
{
    if (QTcpSocket *socket = std::exchange(m_held, nullptr)) {
        answerOutcome(socket, signedIn);
    }
}

bool LoopbackGoogleSignIn::isConfigured(const AppConfig &config)
{
    return !config.googleClientID.isEmpty() && isSecure(config.googleAuthorizeURL) && isSecure(config.googleTokenURL);
}

void LoopbackGoogleSignIn::cancel()
{
    m_token.cancel();
    if (const std::shared_ptr<OneShot<Redirect>> redirect = m_redirect) {
        redirect->abandon();
    }
}

QCoro::Task<GoogleSignInResult> LoopbackGoogleSignIn::signIn()
{
    if (m_started) {
        throw GoogleSignInError(GoogleSignInError::kUnknown, QStringLiteral("attempt already started"));
    }
    m_started = true;
    if (!isConfigured(m_config)) {
        qCWarning(lcPlatform) << "Google sign-in is not configured (client id or endpoints missing or not https)";
        throw GoogleSignInError(GoogleSignInError::kUnconfigured, QStringLiteral("not configured"));
    }
    if (m_token.isCancelled()) {
        throw GoogleSignInError(GoogleSignInError::kCancelled);
    }

    // Only this machine may answer: never every interface.
    const auto server = std::make_unique<QTcpServer>();
    if (!server->listen(QHostAddress::LocalHost, 0)) {
        throw GoogleSignInError(GoogleSignInError::kUnknown, QStringLiteral("no loopback listener"));
    }
    const QString redirectUri = QStringLiteral("http://127.0.0.1:%1/").arg(server->serverPort());
    const QString state = randomToken(32);
    const QString verifier = randomToken(32);
    const QString challenge = base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));

    // What the listener's handlers share with this attempt; they may outlive it by an event.
    struct Listening {
        std::shared_ptr<OneShot<Redirect>> redirect = std::make_shared<OneShot<Redirect>>();
        bool claimed = false; // a redirect with our state is being exchanged
        bool toldForeign = false; // another user's connections are logged once, not each
        // The browser's connection that brought our code: it gets its page once the outcome is
        // known. Owned here (not by the listener), so it outlives the listener.
        QPointer<QTcpSocket> held;
        // Connections still to send their request line, oldest first, with their deadlines.
        struct Waiting {
            QTcpSocket *socket; // only compared: it may be on its way out
            Scheduler::TimerId deadline;
        };
        std::deque<Waiting> waiting;
    };
    auto listening = std::make_shared<Listening>();
    Scheduler &scheduler = m_scheduler;
    // Every deadline goes with the attempt, however it ends.
    const auto closeGuard = std::shared_ptr<void>(nullptr, [listening, &scheduler](void *) {
        for (const auto &entry : listening->waiting) {
            scheduler.cancel(entry.deadline);
        }
        listening->waiting.clear();
    });
    // A browser still waiting when the attempt ends without a result is told so.
    const auto heldGuard = std::shared_ptr<void>(nullptr, [listening](void *) {
        if (QTcpSocket *socket = std::exchange(listening->held, nullptr)) {
            answerOutcome(socket, false);
        }
    });
    // Drops `socket` from the waiting list; true when it was there.
    const auto stopWaiting = [listening, &scheduler](QTcpSocket *socket) {
        auto &waiting = listening->waiting;
        const auto it = std::find_if(waiting.begin(), waiting.end(),
                                     [socket](const auto &entry) { return entry.socket == socket; });
        if (it == waiting.end()) {
            return false;
        }
        scheduler.cancel(it->deadline);
        waiting.erase(it);
        return true;
    };

    QTcpServer *listener = server.get();
    const auto onRequestLine = [listener, listening, stopWaiting, state](QTcpSocket *socket) {
        // The request line is all we need; a line that never ends is not a browser's.
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kMaxRequestLine) {
                stopWaiting(socket);
                socket->abort();
            }
            return;
        }
        if (!stopWaiting(socket)) {
            return; // answered already, or given up on
        }
        const QList<QByteArray> parts = socket->readLine(kMaxRequestLine).trimmed().split(' ');
        const QUrl target = parts.size() == 3 && parts[0] == "GET" && parts[1].startsWith('/')
                                ? QUrl(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(parts[1]))
                                : QUrl();
        if (!target.isValid() || target.path() != QLatin1String("/")) {
            answerPage(socket, 404, QStringLiteral("Not found"), QStringLiteral("Nothing is here."));
            return;
        }
        const QUrlQuery query(target);
        const QString sentState = firstValue(query, "state");
        if (listening->claimed || sentState.isEmpty() || sentState != state) {
            answerPage(socket, 400, QStringLiteral("Sign-in link not valid"),
                       QStringLiteral("This address does not belong to a running Brevilox sign-in. "
                                      "You can close this tab."));
            return;
        }
        listening->claimed = true;
        Redirect received{firstValue(query, "code"), firstValue(query, "error")};
        if (received.error.isEmpty() && !received.code.isEmpty()) {
            // The page waits until the sign-in is done here: the code still has to be exchanged,
            // and the identity service and the backend still have to take it.
            socket->setParent(nullptr);
            listening->held = socket;
        } else {
            answerOutcome(socket, false);
        }
        // Resumed from the event loop, not from inside this socket's handler: the attempt may end at
        // once and take the listener and its sockets with it. Dropped if it ended first.
        QMetaObject::invokeMethod(
            listener, [redirect = listening->redirect, received] { redirect->complete(received); },
            Qt::QueuedConnection);
    };

    const LoopbackPeerOwner &peers = m_peers;
    QObject::connect(listener, &QTcpServer::newConnection, listener,
                     [listener, listening, stopWaiting, onRequestLine, &peers, &scheduler] {
        while (QTcpSocket *socket = listener->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Another user's connection is closed unread: whatever it carries is not our browser's.
            if (!peers.isOwnUser(socket->localAddress(), socket->localPort(), socket->peerAddress(),
                                 socket->peerPort())) {
                if (!std::exchange(listening->toldForeign, true)) {
                    qCWarning(lcPlatform) << "Google sign-in: connections from another user are refused";
                }
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // The oldest silent connection makes way: a flood cannot keep the browser out.
            if (static_cast<int>(listening->waiting.size()) >= kMaxConnections) {
                QTcpSocket *oldest = listening->waiting.front().socket;
                stopWaiting(oldest);
                oldest->abort();
            }
            const Scheduler::TimerId deadline = scheduler.singleShot(kRequestLineTimeout, [listening, socket] {
                auto &waiting = listening->waiting;
                const auto it = std::find_if(waiting.begin(), waiting.end(),
                                             [socket](const auto &entry) { return entry.socket == socket; });
                if (it != waiting.end()) {
                    waiting.erase(it);
                    socket->abort(); // still listed, so still alive
                }
            });
            listening->waiting.push_back({socket, deadline});
            QObject::connect(socket, &QObject::destroyed, listener, [stopWaiting, socket] { stopWaiting(socket); });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, onRequestLine] { onRequestLine(socket); });
        }
    });

    QUrl address(m_config.googleAuthorizeURL, QUrl::StrictMode);
    address.setQuery(QString::fromLatin1(formEncoded({
                         {"client_id", m_config.googleClientID},
                         {"redirect_uri", redirectUri},
                         {"response_type", QStringLiteral("code")},
                         {"scope", kScopes},
                         {"state", state},
                         {"code_challenge", challenge},
                         {"code_challenge_method", QStringLiteral("S256")},
                     })),
                     QUrl::StrictMode);
    m_redirect = listening->redirect;
    // A browser that does not show the page leaves the listener open: the page opened by hand still
    // comes back to it. Reported only while this attempt waits for its redirect.
    const std::weak_ptr<Listening> waiting = listening;
    const SignInPageEvents events = m_events;
    const auto browserFailed = [waiting, events] {
        const std::shared_ptr<Listening> attempt = waiting.lock();
        if (attempt && !attempt->redirect->isDone() && events.browserFailed) {
            qCWarning(lcPlatform) << "Google sign-in: no browser showed the consent page; waiting for it to be opened by hand";
            events.browserFailed();
        }
    };
    const bool opened = m_workspace.openUrlReportingFailure(address, browserFailed);
    if (events.opened) {
        events.opened(address);
    }
    if (!opened) {
        browserFailed();
    }

    for (;;) {
        const std::optional<Redirect> received = co_await OneShot<Redirect>::wait(listening->redirect);
        if (!received) {
            throw GoogleSignInError(GoogleSignInError::kCancelled);
        }
        if (received->error == QLatin1String("access_denied")) {
            throw GoogleSignInError(GoogleSignInError::kCancelled, QStringLiteral("access_denied"));
        }
        if (!received->error.isEmpty()) {
            // The provider's error codes are short fixed words ("invalid_scope"); keep no more.
            throw GoogleSignInError(GoogleSignInError::kRefused, received->error.left(64));
        }
        if (received->code.isEmpty()) {
            throw GoogleSignInError(GoogleSignInError::kRefused, QStringLiteral("no authorisation code"));
        }
        // The listener stays open during the exchange, so a late or repeated redirect gets its page.
        std::optional<GoogleSignInResult> result = co_await exchange(received->code, verifier, redirectUri);
        if (result) {
            // The browser's page now waits for finish().
            m_held = std::exchange(listening->held, nullptr);
            co_return std::move(*result);
        }
        if (QTcpSocket *socket = std::exchange(listening->held, nullptr)) {
            answerOutcome(socket, false);
        }
        // Someone who read our address sent a code of their own: the browser's may still come.
        qCWarning(lcPlatform) << "Google sign-in: a redirect's code was not valid; waiting for another";
        listening->redirect = std::make_shared<OneShot<Redirect>>();
        listening->claimed = false;
        m_redirect = listening->redirect;
        if (m_token.isCancelled()) {
            throw GoogleSignInError(GoogleSignInError::kCancelled);
        }
    }
}

QCoro::Task<std::optional<GoogleSignInResult>> LoopbackGoogleSignIn::exchange(QString code, QString verifier,
                                                                              QString redirectUri)
{
    QList<std::pair<const char *, QString>> form{
        {"grant_type", QStringLiteral("authorization_code")},
        {"code", code},
        {"code_verifier", verifier},
        {"client_id", m_config.googleClientID},
        {"redirect_uri", redirectUri},
    };
    if (!m_config.googleClientSecret.isEmpty()) {
        form.append({"client_secret", m_config.googleClientSecret});
    }
    QNetworkRequest request{QUrl(m_config.googleTokenURL, QUrl::StrictMode)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "application/json");

    // Locals only from here on: this object may be destroyed while the request runs.
    const std::shared_ptr<HttpTransport> transport = m_transport;
    const CancellationToken token = m_token;
    const QByteArray body = formEncoded(form);
    const Scheduler::Duration timeout = std::chrono::duration_cast<Scheduler::Duration>(kTokenTimeout);
    HttpResponse response;
    try {
        response = co_await transport->post(request, body, {kMaxTokenAnswerBytes, timeout}, token);
    } catch (const TransportError &error) {
        if (error.kind() == TransportError::Kind::Cancelled) {
            throw GoogleSignInError(GoogleSignInError::kCancelled);
        }
        qCWarning(lcPlatform) << "Google sign-in: the token endpoint did not answer";
        throw GoogleSignInError(GoogleSignInError::kNetwork, error.description());
    }
    const QJsonObject answer = QJsonDocument::fromJson(response.body).object();
    if (response.status < 200 || response.status > 299) {
        qCWarning(lcPlatform) << "Google sign-in: the token endpoint answered" << response.status;
        const QString error = answer.value(QLatin1String("error")).toString().left(64);
        if (response.status == 400 && error == QLatin1String("invalid_grant")) {
            co_return std::nullopt;
        }
        throw GoogleSignInError(GoogleSignInError::kRefused,
                                QStringLiteral("token status %1 %2").arg(response.status).arg(error).trimmed());
    }
    const QJsonValue accessToken = answer.value(QLatin1String("access_token"));
    if (!accessToken.isString() || accessToken.toString().isEmpty()) {
        throw GoogleSignInError(GoogleSignInError::kRefused, QStringLiteral("no access token"));
    }
    GoogleSignInResult result;
    result.accessToken = accessToken.toString();
    const QJsonValue idToken = answer.value(QLatin1String("id_token"));
    if (idToken.isString() && !idToken.toString().isEmpty()) {
        result.idToken = idToken.toString();
        result.profile = profileFromIdToken(*result.idToken);
    }
    co_return result;
}

std::optional<GoogleSignInResult::Profile> LoopbackGoogleSignIn::profileFromIdToken(const QString &idToken)
{
    const QStringList parts = idToken.split(QLatin1Char('.'));
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    const QJsonObject payload = QJsonDocument::fromJson(*decoded).object();
    GoogleSignInResult::Profile profile;
    if (const QJsonValue name = payload.value(QLatin1String("name")); name.isString()) {
        profile.name = name.toString();
    }
    if (const QJsonValue email = payload.value(QLatin1String("email")); email.isString()) {
        profile.email = email.toString();
    }
    if (!profile.name && !profile.email) {
        return std::nullopt;
    }
    return profile;
}

} // namespace brevilox
