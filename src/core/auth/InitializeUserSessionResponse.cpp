/*
 * Turns the backend's session-opening reply into an InitializeUserSessionResponse. decode parses
 * the raw bytes and turns every failure into a thrown NetworkError::decodingError. fromJson does
 * the field work and reports failure as an empty optional. It reads the scalar fields first, then
 * the nested "user", then the optional "stylePreferences", and gives up at the first part that
 * fails.
 */
#include "core/auth/InitializeUserSessionResponse.h"

#include "base/JsonFields.h"
#include "core/backend/NetworkError.h"

#include <QJsonDocument>

namespace brevilox {

std::optional<InitializeUserSessionResponse> InitializeUserSessionResponse::fromJson(const QJsonValue &json)
{
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    JsonFields fields{object};
    InitializeUserSessionResponse response;
    response.success = fields.requiredBool(QStringLiteral("success"));
    response.isNewUser = fields.requiredBool(QStringLiteral("isNewUser"));
    response.accessToken = fields.requiredString(QStringLiteral("accessToken"));
    response.error = fields.optionalString(QStringLiteral("error"));
    response.timestamp = fields.requiredString(QStringLiteral("timestamp"));
    // Checked once, after all five reads: a bad field in any of them, including the optional
    // "error", fails the whole reply here.
    if (!fields.ok) {
        return std::nullopt;
    }

    // A missing "user" key yields an undefined value, which UserInfo::fromJson rejects as not an
    // object, so the reply fails.
    std::optional<UserInfo> user = UserInfo::fromJson(object.value(QStringLiteral("user")));
    if (!user) {
        return std::nullopt;
    }
    response.user = std::move(*user);

    const QJsonValue preferences = object.value(QStringLiteral("stylePreferences"));
    // An absent or null key leaves stylePreferences unset; a value that is present but malformed
    // fails the whole reply.
    if (!preferences.isUndefined() && !preferences.isNull()) {
        response.stylePreferences = StylePreferences::fromJson(preferences);
        if (!response.stylePreferences) {
            return std::nullopt;
        }
    }
    return response;
}

InitializeUserSessionResponse InitializeUserSessionResponse::decode(const QByteArray &data)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw NetworkError::decodingError(
            QStringLiteral("The data is not valid JSON (%1).").arg(parseError.errorString()));
    }
    // Valid JSON that is an array or scalar, e.g. "[1]", skips fromJson and ends in the same error
    // as a malformed object.
    std::optional<InitializeUserSessionResponse> response =
        document.isObject() ? fromJson(document.object()) : std::nullopt;
    if (!response) {
        throw NetworkError::decodingError(QStringLiteral("The data is not a session answer."));
    }
    return *response;
}

} // namespace brevilox
