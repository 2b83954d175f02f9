#include "core/auth/AuthService.h"
#include "base/LogCategories.h"

#include "base/AppError.h"
#include "core/auth/AuthError.h"
#include "core/backend/BackendRequest.h"
#include "core/auth/LogoutResponse.h"
#include "core/backend/NetworkError.h"
#include "base/TransportError.h"

#include <QJsonDocument>
#include <QPointer>

#include <exception>
#include <initializer_list>

namespace brevilox {
namespace {

// The first entry that is not empty once white space is trimmed from both ends, trimmed.
std::optional<QString> firstNonBlank(std::initializer_list<std::optional<QString>> candidates)
{
    for (const std::optional<QString> &candidate : candidates) {
        if (candidate) {
            const QString trimmed = candidate->trimmed();
            if (!trimmed.isEmpty()) {
                return trimmed;
            }
        }
    }
    return std::nullopt;
}

// The token's deletion result is not ours to act on; KeychainManager reports its own failures.
QCoro::Task<> deleteTokenQuietly(KeychainManager &keychain)
{
    try {
        co_await keychain.deleteToken();
    } catch (...) {
    }
}

void printLine(const QString &line)
{
    qCInfo(lcCore).noquote() << line;
}

bool isSuccess(int status) { return status >= 200 && status <= 299; }

QByteArray serialised(const QJsonObject &body) { return QJsonDocument(body).toJson(QJsonDocument::Compact); }

} // namespace

AuthService::AuthService(IdentityClient &identity, UserDefaultsManager &defaults, KeychainManager &keychain,
                         StyleService &style, UserProfileManager &profiles, DeviceManager &device,
                         AnalyticsManager &analytics, AppConfig config, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_identity(identity)
    , m_defaults(defaults)
    , m_keychain(keychain)
    , m_style(style)
    , m_profiles(profiles)
    , m_device(device)
    , m_analytics(analytics)
    , m_config(std::move(config))
    , m_transport(scheduler)
{
    if (const std::optional<User> user = m_identity.currentUser()) {
        m_currentUser = user;
        // With its backend session beside it; restoreSession() settles what the mark alone cannot.
        m_isAuthenticated = m_defaults.isLoggedIn();
    }

    // A session that ends without us (the backend refused its token) ends the signed-in state too.
    connect(&m_defaults, &UserDefaultsManager::isLoggedInChanged, this, [this] {
        if (!m_defaults.isLoggedIn()) {
            setAuthenticated(false);
        }
    });
    // The client may report from any thread: the report is applied later on the UI thread, in the
    // order reports were made, and only while this service exists.
    connect(&m_identity, &IdentityClient::userChanged, this, &AuthService::applyUserReport, Qt::QueuedConnection);
}

AuthService::~AuthService() = default;

void AuthService::setCurrentUser(const std::optional<User> &user)
{
    if (m_currentUser != user) {
        m_currentUser = user;
        emit currentUserChanged();
    }
}

void AuthService::setAuthenticated(bool authenticated)
{
    if (m_isAuthenticated != authenticated) {
        m_isAuthenticated = authenticated;
        emit isAuthenticatedChanged();
    }
}

void AuthService::applyUserReport(const std::optional<User> &user)
{
    // A user alone is not signed in: that waits for the backend session (initializeUserSession()
    // or restoreSession()).
    const bool wasAuthenticated = m_isAuthenticated;
    setCurrentUser(user);
    if (!user) {
        setAuthenticated(false);
        if (wasAuthenticated) {
            // The identity service let the user go (it refused their sign-in): the backend session
            // goes with them, or the panel would go on with a user every other surface calls gone.
            dropStoredSession(); // detached; it ends on its own
        }
    }
}

QCoro::Task<> AuthService::dropStoredSession()
{
    KeychainManager &keychain = m_keychain;
    m_defaults.clearSession();
    co_await deleteTokenQuietly(keychain);
}

QCoro::Task<> AuthService::restoreSession()
{
    QPointer<AuthService> self(this);
    const bool hasUser = m_identity.currentUser().has_value();
    if (hasUser && m_defaults.isLoggedIn()) {
        setAuthenticated(true);
        co_return;
    }
    std::optional<QString> token;
    bool tokenKnown = true;
    try {
        token = co_await m_keychain.getToken();
    } catch (...) {
        tokenKnown = false; // locked, or no keyring: KeychainManager has said which
    }
    if (!self) {
        co_return;
    }

    if (!hasUser) {
        // A session whose user nobody knows any more: nothing may run on it.
        if (m_defaults.isLoggedIn() || token) {
            printLine(QStringLiteral("A stored session without its user is dropped"));
            m_defaults.clearSession();
        }
        if (token) {
            co_await deleteTokenQuietly(m_keychain);
        } else if (!tokenKnown) {
            m_keychain.dropWhenReadable(); // a token may be behind the keyring that did not answer
        }
        co_return;
    }
    if (token) {
        setAuthenticated(true);
        co_return;
    }
    if (!tokenKnown) {
        co_return; // nothing is dropped on a guess; signed out until the keyring answers
    }
    // The user without a backend session (it was refused, or never opened): signed out, so that
    // the next sign-in starts from nothing.
    printLine(QStringLiteral("A signed-in user without a backend session is signed out"));
    try {
        co_await m_identity.signOut();
    } catch (const std::exception &error) {
        printLine(QStringLiteral("Sign-out of the identity service failed: ") + describeError(error));
    } catch (...) {
    }
}

QCoro::Task<> AuthService::refreshSession(CancellationToken token)
{
    const std::optional<User> user = m_identity.currentUser();
    if (!user) {
        throw AuthError::notAuthenticated();
    }
    QPointer<AuthService> self(this);
    const QString idToken = co_await m_identity.idToken();
    if (!self || token.isCancelled()) {
        throw TransportError(TransportError::Kind::Cancelled);
    }
    co_await initializeUserSession(idToken, user->email, user->displayName, QStringLiteral("refresh"), token);
}

QJsonObject AuthService::initializeRequestBody(DeviceManager &device, const std::optional<QString> &email,
                                               const std::optional<QString> &name, const QString &provider)
{
    const QJsonObject deviceInfo{
        {QStringLiteral("deviceId"), device.deviceId()},
        {QStringLiteral("deviceModel"), device.deviceModel()},
        {QStringLiteral("osVersion"), device.osVersion()},
        {QStringLiteral("appVersion"), device.appVersion()},
    };
    return QJsonObject{
        {QStringLiteral("email"), email.value_or(QString())},
        {QStringLiteral("name"), name.value_or(QString())},
        {QStringLiteral("provider"), provider},
        {QStringLiteral("deviceInfo"), deviceInfo},
    };
}

QCoro::Task<InitializeUserSessionResponse> AuthService::initializeUserSession(QString idToken,
                                                                              std::optional<QString> email,
                                                                              std::optional<QString> name,
                                                                              QString provider,
                                                                              CancellationToken token)
{
    QPointer<AuthService> self(this);
    const QByteArray body = serialised(initializeRequestBody(m_device, email, name, provider));
    const QNetworkRequest request = BackendRequest::make(m_config, m_device, kInitializePath, idToken);
    const BackendResponse response = co_await m_transport.post(request, body, token);
    if (!self || token.isCancelled()) {
        throw TransportError(TransportError::Kind::Cancelled);
    }

    if (response.status <= 0) {
        throw AuthError::invalidResponse();
    }
    if (response.status == 401) {
        throw AuthError::notAuthenticated();
    }
    if (!isSuccess(response.status)) {
        throw NetworkError::serverError(response.status);
    }
    InitializeUserSessionResponse answer = InitializeUserSessionResponse::decode(response.body);

    // A refused session without a token must not be recorded as an open one. A refusal that
    // still carries a token is stored: what that means is the backend's to say.
    if (!answer.success && answer.accessToken.isEmpty()) {
        throw AuthError::invalidResponse();
    }
    if (!answer.accessToken.isEmpty()) {
        const bool saved = co_await m_keychain.saveToken(answer.accessToken);
        if (!saved) {
            // Marking the user signed in with no token behind the mark would open a session
            // that every request then fails.
            throw AuthError::deviceTokenError(QStringLiteral("The session token could not be saved."));
        }
        if (!self) {
            throw TransportError(TransportError::Kind::Cancelled);
        }
    }
    m_defaults.setLoggedIn(true);
    syncUserProfile(answer.user);
    if (answer.stylePreferences) {
        m_defaults.setStylePreferences(*answer.stylePreferences);
        m_style.setPreferences(*answer.stylePreferences);
    }
    // The session is the identity user's: from here on they are signed in everywhere.
    if (const std::optional<User> user = m_identity.currentUser()) {
        setCurrentUser(user);
        setAuthenticated(true);
    }
    co_return answer;
}

std::optional<UserProfile> AuthService::syncedProfile(const UserInfo &info, const std::optional<UserProfile> &stored,
                                                      const std::optional<User> &identityUser)
{
    // The stored profile survives sign-out: another account's must not lend its name or e-mail.
    const bool storedIsThisAccount =
        stored && (stored->id == info.id || (identityUser && stored->id == identityUser->uid));
    const std::optional<QString> storedEmail = storedIsThisAccount ? std::optional(stored->email) : std::nullopt;
    const std::optional<QString> storedName = storedIsThisAccount ? std::optional(stored->name) : std::nullopt;
    const std::optional<QString> identityEmail = identityUser ? identityUser->email : std::nullopt;
    const std::optional<QString> identityName = identityUser ? identityUser->displayName : std::nullopt;

    const std::optional<QString> email = firstNonBlank({info.email, storedEmail, identityEmail});
    std::optional<QString> emailName;
    if (email) {
        const QStringList pieces = email->split(QLatin1Char('@'), Qt::SkipEmptyParts);
        emailName = pieces.isEmpty() ? QString("") : pieces.first();
    }
    const std::optional<QString> name = firstNonBlank({info.name, storedName, identityName, emailName});
    if (!email || !name) {
        return std::nullopt;
    }
    UserProfile profile{info.id, *name, *email};
    if (stored && *stored == profile) {
        return std::nullopt;
    }
    return profile;
}

void AuthService::syncUserProfile(const UserInfo &info)
{
    if (const std::optional<UserProfile> profile =
            syncedProfile(info, m_profiles.userProfile(), m_identity.currentUser())) {
        m_profiles.setUserProfile(*profile);
        m_profiles.save(*profile);
    }
}

QCoro::Task<> AuthService::logoutUser(QString idToken)
{
    QPointer<AuthService> self(this);
    const QByteArray body = serialised(QJsonObject{{QStringLiteral("deviceId"), m_device.deviceId()}});
    const QNetworkRequest request = BackendRequest::make(m_config, m_device, kLogoutPath, idToken);
    const BackendResponse response = co_await m_transport.post(request, body);
    if (!self) {
        throw TransportError(TransportError::Kind::Cancelled);
    }
    if (response.status <= 0) {
        throw AuthError::invalidResponse();
    }
    if (!isSuccess(response.status)) {
        throw AuthError::logoutFailed();
    }
    if (!LogoutResponse::decode(response.body).success) {
        throw AuthError::logoutFailed();
    }
}

QCoro::Task<> AuthService::logout()
{
    QPointer<AuthService> self(this);
    // The collaborators outlive this service: once the user is signed out of the identity
    // service, the local clean-up finishes even if this service goes away meanwhile.
    IdentityClient &identity = m_identity;
    UserDefaultsManager &defaults = m_defaults;
    KeychainManager &keychain = m_keychain;
    AnalyticsManager &analytics = m_analytics;

    // The backend is told with the user's ID token, taken while the user is still signed in.
    QString idToken;
    std::exception_ptr tokenFailure;
    try {
        if (!identity.currentUser()) {
            throw AuthError::notAuthenticated();
        }
        idToken = co_await identity.idToken();
    } catch (...) {
        tokenFailure = std::current_exception();
    }

    // The one step that can keep the user (a locked keyring keeps the refresh token) goes first:
    // when it throws, nothing has changed, not even on the backend.
    co_await identity.signOut();

    try {
        if (tokenFailure) {
            std::rethrow_exception(tokenFailure);
        }
        if (!self) {
            throw TransportError(TransportError::Kind::Cancelled);
        }
        co_await self->logoutUser(idToken);
    } catch (const std::exception &error) {
        printLine(QStringLiteral("Backend logout failed: ") + describeError(error));
    } catch (...) {
        printLine(QStringLiteral("Backend logout failed: unknown error"));
    }

    if (self) {
        self->setCurrentUser(std::nullopt);
        self->setAuthenticated(false);
    }
    defaults.resetAll();
    co_await deleteTokenQuietly(keychain);
    analytics.reset();
}

} // namespace brevilox
