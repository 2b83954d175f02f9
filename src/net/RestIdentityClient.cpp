/*
 * Keeps one signed-in user of a REST identity service and hands out short-lived ID tokens for
 * them. A Google or Apple credential goes to signInWithIdp; the refresh token it returns is
 * written to the keyring before the user is recorded in the settings store. Later ID tokens are
 * renewed from that refresh token, which is read back lazily after a restart. Every request goes
 * through post(), which maps transport errors to RestIdentityError, and throwFailure() turns a
 * non-2xx answer into Rejected or ServerError. m_generation rises on each sign-in and local
 * sign-out, so a coroutine that awaited across such a change throws NotSignedIn instead of
 * touching the new session.
 */
#include "net/RestIdentityClient.h"

#include "base/LogCategories.h"
#include "base/SettingsStore.h"
#include "base/TransportError.h"
#include "net/RestIdentityError.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrlQuery>

#include <memory>

namespace brevilox {
namespace {

using Kind = RestIdentityError::Kind;
using SecretStatus = SecretStore::Result::Status;

// Cancellation is reported as a network error with the detail "cancelled", whether it comes from
// the transport or from the client going away mid-await.
RestIdentityError cancelled() { return RestIdentityError(Kind::NetworkError, QStringLiteral("cancelled")); }

bool isSuccess(int status) { return status >= 200 && status <= 299; }

QByteArray compact(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// Percent-encoding keeps '&', '=' and '+' inside a token from splitting or altering the form
// fields.
QByteArray formValue(const QString &value) { return QUrl::toPercentEncoding(value); }

// A non-empty string, or absent.
std::optional<QString> text(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isString() || value.toString().isEmpty()) {
        return std::nullopt;
    }
    return value.toString();
}

// The service writes lifetimes as a string of seconds ("3600"); a number is taken too.
std::optional<Scheduler::Duration> lifetime(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    qint64 seconds = 0;
    if (value.isString()) {
        bool ok = false;
        seconds = value.toString().toLongLong(&ok);
        if (!ok) {
            return std::nullopt;
        }
    } else if (value.isDouble()) {
        seconds = value.toInteger();
    }
    // A value that is neither a string nor a number leaves seconds at 0, so it is absent, and so
    // are "0", "-5" and "abc"; "3600" gives 3600 s.
    if (seconds <= 0) {
        return std::nullopt;
    }
    return std::chrono::seconds(seconds);
}

// A keyring operation that did not do what was asked. A locked keyring is its own outcome: it says
// nothing about the item, so the caller neither signs anyone out nor reports success.
[[noreturn]] void throwKeyringFailure(const SecretStore::Result &result)
{
    if (result.status == SecretStatus::Locked) {
        throw RestIdentityError(Kind::KeyringLocked);
    }
    if (result.status == SecretStatus::Missing) {
        throw RestIdentityError(Kind::KeyringMissing);
    }
    throw RestIdentityError(Kind::KeyringError, result.message);
}

// The refusals of a refresh token that no retry can mend: the user has to sign in again.
bool isDeadRefreshToken(const QString &code)
{
    static const QStringList dead{QStringLiteral("INVALID_REFRESH_TOKEN"), QStringLiteral("TOKEN_EXPIRED"),
                                  QStringLiteral("USER_NOT_FOUND"), QStringLiteral("USER_DISABLED")};
    return dead.contains(code);
}

} // namespace

RestIdentityClient::RestIdentityClient(const AppConfig &config, Scheduler &scheduler, SecretStore &secrets,
                                       SettingsStore &store, QObject *parent)
    : IdentityClient(parent), m_scheduler(scheduler), m_secrets(secrets), m_store(store), m_http(scheduler),
      m_wallClock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    // Trailing slashes are stripped so endpoint() can append paths that start with '/'; a base
    // ending in "v1//" ends in "v1".
    const auto withoutTrailingSlash = [](QString url) {
        while (url.endsWith(QLatin1Char('/'))) {
            url.chop(1);
        }
        return url;
    };
    m_baseURL = withoutTrailingSlash(config.identityBaseURL);
    m_tokenURL = config.identityTokenURL;
    m_apiKey = config.identityApiKey;
    // Sign-in is off unless the key and both URLs are present and both pass AppConfig's
    // secure-service check; signInWithIdp then throws NotConfigured, and with no stored user
    // loaded, the other calls find nobody signed in.
    m_configured = !m_apiKey.isEmpty() && !m_baseURL.isEmpty() && !m_tokenURL.isEmpty() &&
                   AppConfig::isSecureServiceURL(QUrl(m_baseURL, QUrl::StrictMode)) &&
                   AppConfig::isSecureServiceURL(QUrl(m_tokenURL, QUrl::StrictMode));
    if (!m_configured) {
        qCInfo(lcPlatform) << "Identity service not configured: sign-in is off";
        return;
    }
    // Only the user is restored here; refreshIdToken reads the refresh token from the keyring the
    // first time an ID token is needed.
    loadUser();
}

RestIdentityClient::~RestIdentityClient() = default;

QCoro::Task<IdentityClient::User> RestIdentityClient::signInWithGoogle(GoogleCredential credential)
{
    // Both values are percent-encoded, and signInWithIdp carries this whole form string as one
    // JSON string field.
    const QByteArray postBody = "id_token=" + formValue(credential.idToken) +
                                "&providerId=google.com&access_token=" + formValue(credential.accessToken);
    co_return co_await signInWithIdp(postBody);
}

QCoro::Task<IdentityClient::User> RestIdentityClient::signInWithApple(AppleCredential credential)
{
    // The service takes no name with the credential; the sign-in flow sets the display name
    // afterwards from the name Apple gave.
    const QByteArray postBody = "id_token=" + formValue(credential.idToken) +
                                "&providerId=apple.com&nonce=" + formValue(credential.rawNonce);
    co_return co_await signInWithIdp(postBody);
}

QCoro::Task<IdentityClient::User> RestIdentityClient::signInWithIdp(QByteArray postBody)
{
    if (!m_configured) {
        throw RestIdentityError(Kind::NotConfigured);
    }
    // The QPointer turns null if the client is destroyed while this coroutine is suspended; each
    // resume checks it before touching any member.
    QPointer<RestIdentityClient> self(this);
    const QJsonObject request{{QStringLiteral("postBody"), QString::fromUtf8(postBody)},
                              {QStringLiteral("requestUri"), QStringLiteral("http://localhost")},
                              {QStringLiteral("returnSecureToken"), true},
                              {QStringLiteral("returnIdpCredential"), true}};
    const Answer answer = co_await post(endpoint(m_baseURL, QStringLiteral("/v1/accounts:signInWithIdp")),
                                        "application/json", compact(request));
    if (!self) {
        throw cancelled();
    }
    if (!isSuccess(answer.status)) {
        throwFailure(answer);
    }
    const std::optional<QString> uid = text(answer.json, "localId");
    const std::optional<QString> idToken = text(answer.json, "idToken");
    const std::optional<QString> refreshToken = text(answer.json, "refreshToken");
    const std::optional<Scheduler::Duration> expiresIn = lifetime(answer.json, "expiresIn");
    // All four fields are required, since without a uid, both tokens and a positive lifetime no
    // session can be kept; a partial answer becomes InvalidResponse.
    if (!uid || !idToken || !refreshToken || !expiresIn) {
        // A credential the service could not take may come back as a success with a message.
        if (const std::optional<QString> message = text(answer.json, "errorMessage")) {
            // The service's message is capped at 100 characters.
            throw RestIdentityError(Kind::Rejected, message->left(100));
        }
        throw RestIdentityError(Kind::InvalidResponse);
    }
    const User user{*uid, text(answer.json, "email"), text(answer.json, "displayName")};

    // The refresh token is kept before the user is: a user who comes back after a restart without
    // a stored refresh token could never get an ID token.
    const SecretStore::Result stored = co_await m_secrets.write(kRefreshTokenAccount, refreshToken->toUtf8());
    if (!self) {
        throw cancelled();
    }
    if (stored.status != SecretStatus::Ok) {
        qCWarning(lcPlatform) << "Identity sign-in: the refresh token could not be stored, code" << stored.code;
        throwKeyringFailure(stored);
    }
    // The generation rises before the new session is installed, so a refresh or update still
    // awaiting from an earlier session fails with NotSignedIn instead of overwriting these tokens.
    ++m_generation;
    m_refreshToken = *refreshToken;
    cacheIdToken(*idToken, *expiresIn);
    setUser(user);
    qCInfo(lcPlatform) << "Identity sign-in complete";
    co_return user;
}

QCoro::Task<QString> RestIdentityClient::idToken()
{
    QPointer<RestIdentityClient> self(this);
    // The loop re-checks everything after each wake-up: the user may have signed out, the
    // refreshed token may now be valid, or another refresh may have begun.
    for (;;) {
        if (!m_user) {
            throw RestIdentityError(Kind::NotSignedIn);
        }
        if (hasValidIdToken()) {
            const QString token = m_idToken;
            co_return token;
        }
        if (!m_refreshing) {
            break;
        }
        // One refresh serves every caller that finds the token expired meanwhile.
        co_await qCoro(this, &RestIdentityClient::refreshSettled);
        if (!self) {
            throw cancelled();
        }
        // Waiters share the outcome of the refresh they waited for: its error is rethrown to each
        // of them, while success sends them round the loop to return the cached token.
        if (m_lastRefreshError) {
            std::rethrow_exception(m_lastRefreshError);
        }
    }

    // The flag is set before the first await, so callers arriving during the refresh wait on
    // refreshSettled instead of starting a second request.
    m_refreshing = true;
    std::exception_ptr failure;
    QString token;
    // The failure is caught so the flag is cleared and waiters are woken even when the refresh
    // throws; otherwise later callers would wait on refreshSettled forever.
    try {
        token = co_await refreshIdToken();
    } catch (...) {
        failure = std::current_exception();
    }
    // Members are touched and the signal sent only while the client still exists; the captured
    // failure is rethrown either way.
    if (self) {
        m_refreshing = false;
        m_lastRefreshError = failure;
        emit refreshSettled();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return token;
}

QCoro::Task<QString> RestIdentityClient::refreshIdToken()
{
    QPointer<RestIdentityClient> self(this);
    // The generation and uid are taken before any await; idToken() has already checked that m_user
    // is set. They detect a sign-out or new sign-in meanwhile and check the answer's user_id.
    const quint64 generation = m_generation;
    const QString uid = m_user->uid;

    if (!m_refreshToken) {
        const SecretStore::Result read = co_await m_secrets.read(kRefreshTokenAccount);
        if (!self) {
            throw cancelled();
        }
        if (generation != m_generation) {
            throw RestIdentityError(Kind::NotSignedIn);
        }
        // Locked (or no keyring at all) is not "no refresh token": the user stays signed in, and
        // the next call, once the keyring answers again, reads the token that is still there.
        if (read.status == SecretStatus::Failed || read.status == SecretStatus::Locked ||
            read.status == SecretStatus::Missing) {
            qCWarning(lcPlatform) << "Identity: the refresh token could not be read"
                                  << (read.status == SecretStatus::Locked ? "(keyring locked)" : "") << "code" << read.code;
            throwKeyringFailure(read);
        }
        // NotFound or an empty item means the keyring answered and holds no usable token, so the
        // session can never be renewed and is dropped.
        if (read.status == SecretStatus::NotFound || read.data.isEmpty()) {
            qCWarning(lcPlatform) << "Identity: no stored refresh token for the signed-in user; signing out";
            forgetSessionLocally();
            throw RestIdentityError(Kind::SessionExpired, QStringLiteral("no stored sign-in"));
        }
        m_refreshToken = QString::fromUtf8(read.data);
    }

    const QByteArray body = "grant_type=refresh_token&refresh_token=" + formValue(*m_refreshToken);
    const Answer answer = co_await post(endpoint(m_tokenURL, QString()), "application/x-www-form-urlencoded", body);
    if (!self) {
        throw cancelled();
    }
    if (generation != m_generation) {
        throw RestIdentityError(Kind::NotSignedIn); // signed out (or another user signed in) meanwhile
    }
    if (!isSuccess(answer.status)) {
        const QString code = serviceErrorCode(answer.json);
        // Only a 400 with one of the dead codes ends the session; other refusals and server errors
        // go through throwFailure and leave the user signed in.
        if (answer.status == 400 && isDeadRefreshToken(code)) {
            qCWarning(lcPlatform) << "Identity: the service refused the refresh token; signing out:" << code;
            const SecretStore::Result removed = co_await m_secrets.remove(kRefreshTokenAccount);
            if (!self) {
                throw cancelled();
            }
            if (removed.status == SecretStatus::Failed) {
                qCWarning(lcPlatform) << "Identity: the refused refresh token could not be deleted, code" << removed.code;
            }
            // The removal awaited, so the session is forgotten only if no sign-in or sign-out
            // happened meanwhile.
            if (generation == m_generation) {
                forgetSessionLocally();
            }
            throw RestIdentityError(Kind::SessionExpired, code);
        }
        throwFailure(answer);
    }

    const std::optional<QString> idToken = text(answer.json, "id_token");
    const std::optional<Scheduler::Duration> expiresIn = lifetime(answer.json, "expires_in");
    const std::optional<QString> userId = text(answer.json, "user_id");
    // A user_id, when present, must match the user who asked; a token for anyone else is refused
    // as InvalidResponse.
    if (!idToken || !expiresIn || (userId && *userId != uid)) {
        throw RestIdentityError(Kind::InvalidResponse);
    }
    cacheIdToken(*idToken, *expiresIn);

    const std::optional<QString> rotated = text(answer.json, "refresh_token");
    // The rotated token replaces the one in memory before the keyring write, so this run keeps
    // working even when that write fails.
    if (rotated && rotated != m_refreshToken) {
        m_refreshToken = *rotated;
        const SecretStore::Result stored = co_await m_secrets.write(kRefreshTokenAccount, rotated->toUtf8());
        if (stored.status != SecretStatus::Ok) {
            // The token in hand works for this run; the next start will ask the user to sign in.
            qCWarning(lcPlatform) << "Identity: the new refresh token could not be stored, code" << stored.code;
        }
    }
    co_return *idToken;
}

QCoro::Task<> RestIdentityClient::updateDisplayName(QString displayName)
{
    if (!m_user) {
        throw RestIdentityError(Kind::NotSignedIn);
    }
    QPointer<RestIdentityClient> self(this);
    const quint64 generation = m_generation;
    // idToken() may refresh and await, so the generation check below makes sure the token still
    // belongs to the session that called.
    const QString token = co_await idToken();
    if (!self) {
        throw cancelled();
    }
    if (generation != m_generation) {
        throw RestIdentityError(Kind::NotSignedIn);
    }

    QJsonObject request{{QStringLiteral("idToken"), token}, {QStringLiteral("returnSecureToken"), true}};
    // An empty name asks the service to delete the attribute instead of storing an empty string,
    // and the local user then has no display name.
    if (displayName.isEmpty()) {
        request.insert(QStringLiteral("deleteAttribute"), QJsonArray{QStringLiteral("DISPLAY_NAME")});
    } else {
        request.insert(QStringLiteral("displayName"), displayName);
    }
    const Answer answer =
        co_await post(endpoint(m_baseURL, QStringLiteral("/v1/accounts:update")), "application/json", compact(request));
    if (!self) {
        throw cancelled();
    }
    if (generation != m_generation) {
        throw RestIdentityError(Kind::NotSignedIn);
    }
    if (!isSuccess(answer.status)) {
        const QString code = serviceErrorCode(answer.json);
        if (code == QLatin1String("INVALID_ID_TOKEN") || code == QLatin1String("TOKEN_EXPIRED")) {
            // Clearing the cached token makes hasValidIdToken() false, so the next idToken()
            // refreshes instead of reusing the refused token.
            m_idToken.clear(); // the next call fetches a fresh one
        }
        throwFailure(answer);
    }

    // A fresh ID token is cached only together with a valid lifetime; otherwise the previous token
    // stays in use.
    if (const std::optional<QString> freshToken = text(answer.json, "idToken")) {
        if (const std::optional<Scheduler::Duration> expiresIn = lifetime(answer.json, "expiresIn")) {
            cacheIdToken(*freshToken, *expiresIn);
        }
    }
    User user = *m_user;
    // The name echoed by the service wins when present; requesting "Ann" with an answer that lacks
    // displayName stores "Ann".
    user.displayName = displayName.isEmpty() ? std::nullopt
                                             : std::optional(text(answer.json, "displayName").value_or(displayName));
    setUser(user);

    // A rotated refresh token is handled as in refreshIdToken: kept in memory first, with a failed
    // keyring write only logged.
    const std::optional<QString> rotated = text(answer.json, "refreshToken");
    if (rotated && rotated != m_refreshToken) {
        m_refreshToken = *rotated;
        const SecretStore::Result stored = co_await m_secrets.write(kRefreshTokenAccount, rotated->toUtf8());
        if (stored.status != SecretStatus::Ok) {
            qCWarning(lcPlatform) << "Identity: the new refresh token could not be stored, code" << stored.code;
        }
    }
}

QCoro::Task<> RestIdentityClient::signOut()
{
    // With nobody signed in there is nothing to remove, and the keyring is not touched.
    if (!m_user) {
        co_return;
    }
    QPointer<RestIdentityClient> self(this);
    const quint64 generation = m_generation;
    // The stored token goes first: a user shown as signed out whose refresh token stays in the
    // keyring would come back at the next start.
    const SecretStore::Result removed = co_await m_secrets.remove(kRefreshTokenAccount);
    if (!self) {
        throw cancelled();
    }
    // Only a token known to be gone signs out: a locked keyring keeps it, and a sign-out reported
    // complete would come back signed in at the next start.
    if (removed.status != SecretStatus::Ok && removed.status != SecretStatus::NotFound) {
        qCWarning(lcPlatform) << "Identity sign-out: the refresh token could not be deleted"
                              << (removed.status == SecretStatus::Locked ? "(keyring locked)" : "") << "code"
                              << removed.code;
        throwKeyringFailure(removed);
    }
    // Skipped when a sign-in completed during the removal, so that newer session stays.
    if (generation == m_generation) {
        forgetSessionLocally();
    }
    qCInfo(lcPlatform) << "Identity sign-out complete";
}

QUrl RestIdentityClient::endpoint(const QString &base, const QString &path) const
{
    // The API key is added as the "key" query item, keeping any query the base already has.
    QUrl url(base + path, QUrl::StrictMode);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("key"), QString::fromUtf8(QUrl::toPercentEncoding(m_apiKey)));
    url.setQuery(query);
    return url;
}

QCoro::Task<RestIdentityClient::Answer> RestIdentityClient::post(QUrl url, QByteArray contentType, QByteArray body)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // Tokens travel in the body and the API key in the address: the transport follows no redirect.
    HttpResponse response;
    try {
        response = co_await m_http.post(request, body, {kMaxAnswerBytes, kRequestTimeout});
    } catch (const TransportError &error) {
        switch (error.kind()) {
        case TransportError::Kind::Cancelled:
            throw cancelled();
        case TransportError::Kind::TimedOut:
            throw RestIdentityError(Kind::NetworkError, QStringLiteral("timed out"));
        case TransportError::Kind::AnswerTooLarge:
            throw RestIdentityError(Kind::InvalidResponse);
        default:
            // The transport's detail never quotes the address, which holds the key.
            throw RestIdentityError(Kind::NetworkError, error.description());
        }
    }
    Answer answer;
    answer.status = response.status;
    // A body that is not a JSON object gives an empty object, so callers see missing fields
    // instead of a parse error.
    answer.json = QJsonDocument::fromJson(response.body).object();
    co_return answer;
}

void RestIdentityClient::throwFailure(const Answer &answer)
{
    const QString code = serviceErrorCode(answer.json);
    // A 4xx with a service code becomes Rejected with that code; anything else becomes ServerError
    // with the status. A 4xx without a code counts too, so a 503 gives ServerError "503".
    if (answer.status >= 400 && answer.status <= 499 && !code.isEmpty()) {
        throw RestIdentityError(Kind::Rejected, code);
    }
    throw RestIdentityError(Kind::ServerError, QString::number(answer.status));
}

QString RestIdentityClient::serviceErrorCode(const QJsonObject &json)
{
    // The account endpoints answer {"error": {"code": 400, "message": "CODE : detail"}}; a plain
    // {"error": "code"} is taken as well.
    const QJsonValue error = json.value(QStringLiteral("error"));
    QString message = error.isObject() ? error.toObject().value(QStringLiteral("message")).toString()
                                       : error.toString();
    // "INVALID_ID_TOKEN : some detail" becomes "INVALID_ID_TOKEN"; the result is then trimmed and
    // capped at 100 characters.
    const qsizetype detail = message.indexOf(QLatin1String(" : "));
    if (detail >= 0) {
        message.truncate(detail);
    }
    return message.trimmed().left(100);
}

void RestIdentityClient::setUser(const std::optional<User> &user)
{
    // An equal user changes nothing: no store write and no userChanged signal.
    if (m_user == user) {
        return;
    }
    m_user = user;
    persistUser();
    // Each change is told with its own user, in order, and never inside the call that made it.
    QMetaObject::invokeMethod(this, [this, user] { emit userChanged(user); }, Qt::QueuedConnection);
}

void RestIdentityClient::cacheIdToken(const QString &token, Scheduler::Duration lifetime)
{
    m_idToken = token;
    // Expiry is kept on both the scheduler's clock and wall-clock seconds: a 3600 s token fetched
    // at wall time T passes the wall check only while now plus the margin stays below T + 3600.
    m_idTokenExpiry = m_scheduler.now() + lifetime;
    m_idTokenWallExpiry = m_wallClock() + std::chrono::duration_cast<std::chrono::seconds>(lifetime).count();
}

bool RestIdentityClient::hasValidIdToken() const
{
    const qint64 marginSeconds = std::chrono::duration_cast<std::chrono::seconds>(kExpiryMargin).count();
    // Both clocks must agree, so if either one has reached the expiry minus the margin, the next
    // idToken() refreshes.
    return !m_idToken.isEmpty() && m_scheduler.now() + kExpiryMargin < m_idTokenExpiry &&
           m_wallClock() + marginSeconds < m_idTokenWallExpiry;
}

void RestIdentityClient::forgetSessionLocally()
{
    // The generation rises so in-flight calls notice the session ended. The keyring is left alone
    // here; callers that need the stored token gone remove it themselves. The emptied ID token
    // alone makes hasValidIdToken() false.
    ++m_generation;
    m_refreshToken.reset();
    m_idToken.clear();
    m_idTokenExpiry = Scheduler::Duration(0);
    setUser(std::nullopt);
}

void RestIdentityClient::persistUser() const
{
    if (!m_user) {
        // With no user the stored entry is removed; otherwise the uid is always written, and the
        // e-mail and display name only when known, which is what loadUser reads back.
        m_store.remove(kUserKey);
        return;
    }
    QJsonObject stored{{QStringLiteral("uid"), m_user->uid}};
    if (m_user->email) {
        stored.insert(QStringLiteral("email"), *m_user->email);
    }
    if (m_user->displayName) {
        stored.insert(QStringLiteral("displayName"), *m_user->displayName);
    }
    m_store.setDictionary(kUserKey, stored);
}

void RestIdentityClient::loadUser()
{
    const std::optional<QJsonObject> stored = m_store.dictionaryValue(kUserKey);
    if (!stored) {
        return;
    }
    const std::optional<QString> uid = text(*stored, "uid");
    // An entry without a non-empty uid is ignored, and the client starts signed out.
    if (!uid) {
        return;
    }
    m_user = User{*uid, text(*stored, "email"), text(*stored, "displayName")};
}

} // namespace brevilox
