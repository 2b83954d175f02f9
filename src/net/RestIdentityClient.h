#pragma once

#include "base/AppConfig.h"
#include "base/Scheduler.h"
#include "net/HttpTransport.h"
#include "platform/IdentityClient.h"
#include "platform/SecretStore.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QUrl>

#include <exception>
#include <functional>

namespace brevilox {

class SettingsStore;

// The identity client over the hosted identity platform's public REST interface:
//   POST <identityBaseURL>/v1/accounts:signInWithIdp?key=<identityApiKey>  (provider credential)
//   POST <identityTokenURL>?key=<identityApiKey>                           (refresh-token grant)
//   POST <identityBaseURL>/v1/accounts:update?key=<identityApiKey>         (display name)
// The signed-in user (id, e-mail, display name) is kept in the settings store and the refresh
// token in the secret store under its own account, so the user survives a restart; the ID token
// lives in memory only and is refreshed once it has expired. Requests follow no redirect, time
// out after 30 s on the scheduler and accept answers up to a few megabytes. Used on the UI thread.
class RestIdentityClient final : public IdentityClient {
    Q_OBJECT
public:
    static constexpr Scheduler::Duration kRequestTimeout = std::chrono::seconds(30);
    // A token this close to its expiry counts as expired: it must still be valid when it arrives.
    static constexpr Scheduler::Duration kExpiryMargin = std::chrono::seconds(60);
    static constexpr qint64 kMaxAnswerBytes = 4 * 1024 * 1024;
    // The secret-store account of the refresh token and the settings key of the user.
    static inline const QString kRefreshTokenAccount = QStringLiteral("identity_refresh_token");
    static inline const QString kUserKey = QStringLiteral("identity_user");

    // `store` is the standard settings store in the app; every reference must outlive the client.
    RestIdentityClient(const AppConfig &config, Scheduler &scheduler, SecretStore &secrets, SettingsStore &store,
                       QObject *parent = nullptr);
    ~RestIdentityClient() override;

    // The wall clock in seconds since the epoch. The scheduler's monotonic clock stands still
    // while the machine sleeps, so a token's expiry is checked against both; tests replace this.
    void setWallClock(std::function<qint64()> secondsSinceEpoch) { m_wallClock = std::move(secondsSinceEpoch); }

    bool isConfigured() const override { return m_configured; }
    std::optional<User> currentUser() const override { return m_user; }
    QCoro::Task<User> signInWithGoogle(GoogleCredential credential) override;
    QCoro::Task<User> signInWithApple(AppleCredential credential) override;
    QCoro::Task<QString> idToken() override;
    QCoro::Task<> updateDisplayName(QString displayName) override;
    QCoro::Task<> signOut() override;

signals:
    // A token refresh ended, well or not (lets concurrent idToken() calls share one refresh).
    void refreshSettled();

private:
    struct Answer {
        int status = 0;
        QJsonObject json; // empty when the body is not a JSON object
    };

    QUrl endpoint(const QString &base, const QString &path) const;
    QCoro::Task<Answer> post(QUrl url, QByteArray contentType, QByteArray body);
    QCoro::Task<User> signInWithIdp(QByteArray postBody);
    QCoro::Task<QString> refreshIdToken();
    // Throws the error that a failed answer stands for.
    [[noreturn]] static void throwFailure(const Answer &answer);
    static QString serviceErrorCode(const QJsonObject &json);

    void setUser(const std::optional<User> &user);
    void cacheIdToken(const QString &token, Scheduler::Duration lifetime);
    bool hasValidIdToken() const;
    void forgetSessionLocally();
    void persistUser() const;
    void loadUser();

    Scheduler &m_scheduler;
    SecretStore &m_secrets;
    SettingsStore &m_store;
    HttpTransport m_http;
    bool m_configured = false;
    QString m_baseURL;
    QString m_tokenURL;
    QString m_apiKey;

    std::optional<User> m_user;
    // Counts changes of the signed-in session; an answer that arrives after a change is stale.
    quint64 m_generation = 0;
    std::optional<QString> m_refreshToken; // read from the secret store when first needed
    QString m_idToken;
    Scheduler::Duration m_idTokenExpiry{0};
    qint64 m_idTokenWallExpiry = 0;
    std::function<qint64()> m_wallClock;

    bool m_refreshing = false;
    std::exception_ptr m_lastRefreshError;

};

} // namespace brevilox
