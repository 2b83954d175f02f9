#pragma once

#include "base/CancellationToken.h"

#include "core/analytics/AnalyticsManager.h"
#include "base/AppConfig.h"
#include "net/BackendTransport.h"
#include "core/backend/DeviceManager.h"
#include "core/auth/InitializeUserSessionResponse.h"
#include "core/auth/KeychainManager.h"
#include "base/Scheduler.h"
#include "core/style/StyleService.h"
#include "core/store/UserDefaultsManager.h"
#include "core/auth/UserInfo.h"
#include "core/auth/UserProfile.h"
#include "core/auth/UserProfileManager.h"
#include "platform/IdentityClient.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>

#include <optional>

namespace brevilox {

// Ties the identity service's signed-in user to a session with the backend, and is the one owner
// of "signed in": isAuthenticated() holds only while the identity client has a user AND that
// user's backend session (the "is_logged_in" mark or the keychain token) is stored. Every surface
// follows it; the panel's gate and the set-up read the stored session, which this service keeps
// in step: restoreSession() decides once at start whether the stored session is whole (then the
// user is restored) or a leftover (then it is dropped), a session opens only for the identity's
// user, and a sign-out that fails changes nothing.
class AuthService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY isAuthenticatedChanged)

public:
    using User = IdentityClient::User;

    static inline const QString kInitializePath = QStringLiteral("/initializeUserSession");
    static inline const QString kLogoutPath = QStringLiteral("/logoutUser");

    // Starts from the identity client's current user and follows its reports from then on.
    AuthService(IdentityClient &identity, UserDefaultsManager &defaults, KeychainManager &keychain,
                StyleService &style, UserProfileManager &profiles, DeviceManager &device,
                AnalyticsManager &analytics, AppConfig config, Scheduler &scheduler, QObject *parent = nullptr);
    ~AuthService() override;

    // Signed in: the identity client has a user and that user's backend session is stored. Changes
    // after currentUser() when both change.
    bool isAuthenticated() const { return m_isAuthenticated; }
    // That user (its uid, e-mail and display name).
    std::optional<User> currentUser() const { return m_currentUser; }

    // Decides, once at start, what the stored session stands for. The identity user with a stored
    // backend session is restored (signed in). A backend session without an identity user (a new
    // or removed settings folder beside a keyring that kept the token) is dropped: the mark is
    // cleared and the token deleted. An identity user without a backend session is signed out of
    // the identity service. A keyring that cannot answer (locked, or none) drops nothing on a
    // guess: the user then counts as signed out until the next start, and a token that may sit
    // behind it without its user is deleted by the first read that reaches it. Never throws.
    QCoro::Task<> restoreSession();

    // Re-opens the backend session for the identity client's user (provider "refresh"). Throws
    // AuthError::notAuthenticated without a user (nothing is sent), else what the token fetch or
    // initializeUserSession() throws. Cancelling `token` aborts the request even once it is sent
    // (TransportError cancelled): nothing of its answer is stored then.
    QCoro::Task<> refreshSession(CancellationToken token = {});

    // Opens a backend session with the identity service's ID token and stores what the answer
    // brings: the session token, the signed-in mark, the profile and the style preferences.
    // Throws, storing nothing: NetworkError::invalidURL (no request made), the transport's
    // TransportError, AuthError::notAuthenticated on 401, NetworkError::serverError(status) on
    // any other non-2xx status (redirects are not followed), NetworkError::decodingError for an
    // answer that does not decode, AuthError::invalidResponse for a refused answer ("success"
    // false) without a session token. A session token that cannot be saved throws
    // AuthError::deviceTokenError before the signed-in mark is set. Once stored, the identity
    // client's user counts as signed in.
    // Cancelling `token` aborts the request (TransportError cancelled) and stores nothing.
    QCoro::Task<InitializeUserSessionResponse> initializeUserSession(QString idToken, std::optional<QString> email,
                                                                     std::optional<QString> name, QString provider,
                                                                     CancellationToken token = {});

    // Signs out of the identity client first (its refresh token leaves the keyring), then ends the
    // backend session (a failure there is printed and does not stop the rest), then clears the
    // signed-in state, the app-group settings, the session token and the analytics identity. When
    // the identity sign-out throws (a locked keyring keeps its token), that error is rethrown and
    // nothing has changed: the backend was not told, the user, the mark and the token stay.
    QCoro::Task<> logout();

    // The "/initializeUserSession" body: "email" and "name" ("" when absent), "provider", and
    // "deviceInfo" with "deviceId", "deviceModel", "osVersion", "appVersion".
    static QJsonObject initializeRequestBody(DeviceManager &device, const std::optional<QString> &email,
                                             const std::optional<QString> &name, const QString &provider);

    // The profile the session's user should be stored as, or absent when the stored one stays.
    // The e-mail and name are the first non-blank (trimmed) of: the backend's value, the stored
    // profile's (only when that profile belongs to this account: its id is the backend's user id
    // or the identity user's uid), the identity user's, and for the name the part of the e-mail
    // before "@". Without both, nothing changes; nor when the result equals the stored profile.
    static std::optional<UserProfile> syncedProfile(const UserInfo &info, const std::optional<UserProfile> &stored,
                                                    const std::optional<User> &identityUser);

signals:
    void currentUserChanged();
    void isAuthenticatedChanged();

private:
    void applyUserReport(const std::optional<User> &user);
    void setCurrentUser(const std::optional<User> &user);
    void setAuthenticated(bool authenticated);
    void syncUserProfile(const UserInfo &info);
    // The backend half of logout(): POST "/logoutUser" with the identity user's ID token; throws
    // AuthError::logoutFailed unless the backend answers 2xx with "success" true.
    QCoro::Task<> logoutUser(QString idToken);
    // The stored backend session goes: the mark (with the other session keys) and the token.
    QCoro::Task<> dropStoredSession();

    IdentityClient &m_identity;
    UserDefaultsManager &m_defaults;
    KeychainManager &m_keychain;
    StyleService &m_style;
    UserProfileManager &m_profiles;
    DeviceManager &m_device;
    AnalyticsManager &m_analytics;
    AppConfig m_config;
    BackendTransport m_transport;

    bool m_isAuthenticated = false;
    std::optional<User> m_currentUser;
};

} // namespace brevilox
