/*
 * Builds the browser address that starts a web sign-in and reads the callback that the browser is
 * sent back to. authorizeURL joins the configured authorize base with a fixed path and a query
 * holding the client id, the backend redirect, the caller's state and its hashed nonce.
 * parseCallback checks, in order, the scheme, the state, a provider error, and the ID token, then
 * decodes the optional "user" JSON into an e-mail and a name. The same state must be passed to
 * both calls, and a mismatch is reported before any token is read.
 */
#include "net/WebSignInUrls.h"

#include "base/UrlQueryValue.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace brevilox {
namespace {

// Query values are percent-encoded except for the unreserved characters and those a query may hold
// as they are (":", "/", "?", "@"); "+", "&", "=" and spaces are always encoded.
QByteArray encoded(const QString &value) { return QUrl::toPercentEncoding(value, ":/?@"); }

// An optional string member: absent or null is nothing, a string is itself, anything else fails.
bool readOptionalString(const QJsonObject &object, const char *key, std::optional<QString> &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing key yields Undefined, and both it and JSON null count as absent, so out is cleared
    // rather than left at an earlier value.
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isString()) {
        return false;
    }
    out = value.toString();
    return true;
}

// The decoded "user" JSON, kept only long enough for parseCallback to copy from it.
struct UserPayload {
    std::optional<PersonName> name; // the "name" object as decoded, parts possibly absent or empty
    std::optional<QString> email;
};

// The "user" JSON: {"name": {"firstName", "lastName"}, "email"}, every key optional; a key
// present with a value of the wrong type fails the whole payload.
std::optional<UserPayload> decodeUser(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Text that is not JSON or not an object fails, so parseCallback takes no e-mail or name from
    // it.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    UserPayload payload;
    if (!readOptionalString(object, "email", payload.email)) {
        return std::nullopt;
    }
    const QJsonValue name = object.value(QLatin1String("name"));
    if (name.isObject()) {
        PersonName parts;
        if (!readOptionalString(name.toObject(), "firstName", parts.givenName) ||
            !readOptionalString(name.toObject(), "lastName", parts.familyName)) {
            return std::nullopt;
        }
        payload.name = parts;
    } else if (!name.isUndefined() && !name.isNull()) {
        return std::nullopt;
    }
    return payload;
}

// An empty string counts as no text, the same as an absent part.
bool hasText(const std::optional<QString> &part) { return part && !part->isEmpty(); }

} // namespace

std::optional<QUrl> WebSignInUrls::authorizeURL(const AppConfig &config, const QString &state, const QString &hashedNonce)
{
    QString base = config.appleAuthorizeBaseURL;
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    const std::optional<QUrl> redirect = config.backendURL(kRedirectPath);
    // A missing base or a backend that cannot form the redirect address both mean web sign-in is
    // unavailable.
    if (base.isEmpty() || !redirect) {
        return std::nullopt;
    }
    QUrl url(base + kAuthorizePath, QUrl::StrictMode);
    // A query or fragment in the joined base is refused because the query is built here in full
    // and would otherwise mix with it.
    if (!AppConfig::isSecureServiceURL(url) || url.hasQuery() || url.hasFragment()) {
        return std::nullopt;
    }
    const QList<std::pair<const char *, QString>> items{
        {"client_id", kClientId},
        {"redirect_uri", redirect->toString(QUrl::FullyEncoded)},
        {"response_type", QStringLiteral("code id_token")},
        {"response_mode", QStringLiteral("form_post")},
        {"scope", QStringLiteral("name email")},
        {"state", state},
        {"nonce", hashedNonce},
    };
    QByteArray query;
    for (const auto &[name, value] : items) {
        if (!query.isEmpty()) {
            query += '&';
        }
        // Names are fixed ASCII literals and go in as they are; only values are encoded, e.g.
        // "code id_token" becomes "code%20id_token".
        query += QByteArray(name) + '=' + encoded(value);
    }
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

std::variant<WebSignInResult, WebSignInError> WebSignInUrls::parseCallback(const QUrl &callback,
                                                                             const QString &expectedState)
{
    if (callback.scheme().isEmpty() || callback.scheme() != kCallbackScheme) {
        return WebSignInError::malformedCallback();
    }
    if (!callback.isValid() || !callback.hasQuery()) {
        return WebSignInError::malformedCallback();
    }
    const auto parameter = [&callback](const char *name) {
        return firstQueryValue(callback, QLatin1String(name));
    };
    const QString state = parameter("state");
    // An empty state is refused even when expectedState is empty, so a caller without a state
    // never gets a result.
    if (state.isEmpty() || state != expectedState) {
        return WebSignInError::stateMismatch();
    }
    const QString error = parameter("error");
    // A provider error is reported only for a callback whose state matched, and the cancel code
    // becomes cancelled() rather than providerError.
    if (!error.isEmpty()) {
        return error == kCancelCode ? WebSignInError::cancelled() : WebSignInError::providerError(error);
    }
    WebSignInResult result;
    result.idToken = parameter("id_token");
    // A callback without an error and without an ID token counts as malformed.
    if (result.idToken.isEmpty()) {
        return WebSignInError::malformedCallback();
    }
    const QString user = parameter("user");
    if (!user.isEmpty()) {
        // A user payload that fails to decode is dropped without error, and the sign-in still
        // succeeds without an e-mail or name.
        if (const std::optional<UserPayload> payload = decodeUser(user)) {
            result.email = payload->email;
            // The name is kept only when at least one part has text, so {"name": {"firstName":
            // ""}} leaves fullName empty.
            if (payload->name && (hasText(payload->name->givenName) || hasText(payload->name->familyName))) {
                result.fullName = payload->name;
            }
        }
    }
    return result;
}

} // namespace brevilox
