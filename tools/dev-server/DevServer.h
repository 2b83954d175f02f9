#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QTcpServer>
#include <QUrlQuery>

class QTcpSocket;

namespace brevilox::dev {

// A stand-in for everything the app talks to over HTTP, on 127.0.0.1 only: the backend
// ("/processText", "/initializeUserSession", "/logoutUser", "/saveStylePreferences"), the identity
// platform ("/identity/v1/accounts:signInWithIdp", "/identity/v1/accounts:update",
// "/identity/token"), a Google-like OAuth provider ("/google/authorize" redirecting straight back
// with a code, "/google/token" checking the PKCE verifier) and an Apple-like authorisation page
// ("/apple/auth/authorize" redirecting to the app's "brevilox-auth:" callback). Answers are
// deterministic where they can be; state lives in memory for one run.
class DevServer final : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxRequestBytes = 1024 * 1024;

    struct Request {
        QByteArray method;
        QString path;
        QUrlQuery query;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    explicit DevServer(QObject *parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const;
    // How long the identity platform's ID tokens live (one hour unless changed).
    void setTokenLifetime(int seconds) { m_tokenLifetime = seconds; }
    // "/initializeUserSession" answers 200 with a body that is no session (no token, no user):
    // the backend's session step going wrong after the identity sign-in went well.
    void setBadSessionAnswer(bool bad) { m_badSessionAnswer = bad; }
    // The app configuration that points every address the app uses at this server.
    QJsonObject appConfig() const;

    Reply handle(const Request &request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);

    Reply processText(const Request &request);
    Reply initializeUserSession(const Request &request);
    Reply logoutUser(const Request &request);
    Reply saveStylePreferences(const Request &request);
    Reply signInWithIdp(const Request &request);
    Reply refreshToken(const Request &request);
    Reply updateAccount(const Request &request);
    Reply googleAuthorize(const Request &request);
    Reply googleToken(const Request &request);
    Reply appleAuthorize(const Request &request);

    // The claims of the identity ID token in the request's bearer header, or absent.
    std::optional<QJsonObject> identityBearer(const Request &request) const;
    QJsonObject identityAnswer(const QString &uid, const QString &email, const QString &provider);

    struct PendingCode {
        QString challenge;
        QString redirectUri;
        QString clientId;
    };

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_tokenLifetime = 3600;
    bool m_badSessionAnswer = false;
    QHash<QString, PendingCode> m_codes;       // Google authorisation codes, each usable once
    QHash<QString, QString> m_displayNames;    // per identity user, as set by sign-in or update
    QHash<QString, QJsonObject> m_styles;      // per identity user
    QSet<QString> m_knownUsers;                // users who opened a backend session this run
};

} // namespace brevilox::dev
