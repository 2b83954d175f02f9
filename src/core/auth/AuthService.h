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

// Ties the identity service's signed-in user to a session with the backend.
//
// Two notions of "signed in" live side by side and may disagree: isAuthenticated() mirrors the
// identity client (it has a user); the backend session is the "is_logged_in" mark plus the
// keychain token, opened by initializeUserSession() and ended by logout(). A session opening that
// fails right after a sign-in leaves isAuthenticated() true without a backend session.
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

    // The identity client has a signed-in user. Changes after currentUser() when both change.
    bool isAuthenticated() const { return m_isAuthenticated; }
    // That user (its uid, e-mail and display name).
    std::optional<User> currentUser() const { return m_currentUser; }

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
    // AuthError::deviceTokenError before the signed-in mark is set.
    // Cancelling `token` aborts the request (TransportError cancelled) and stores nothing.
    QCoro::Task<InitializeUserSessionResponse> initializeUserSession(QString idToken, std::optional<QString> email,
                                                                     std::optional<QString> name, QString provider,
                                                                     CancellationToken token = {});

    // Ends the backend session (a failure there is printed and does not stop the rest), signs out
    // of the identity client, then clears the signed-in state, the app-group settings, the token
    // and the analytics identity. When the identity sign-out throws, the backend session is still
    // ended locally (token deleted, session marks cleared) and that error is rethrown; the
    // identity user and the other settings stay.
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
    // The backend half of logout(): POST "/logoutUser"; throws AuthError::logoutFailed unless the
    // backend answers 2xx with "success" true.
    QCoro::Task<> logoutUser();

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
