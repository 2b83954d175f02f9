/*
 * Reads and writes the backend's sign-out reply: decode throws on bad bytes, fromJson reports bad
 * fields as empty, toJson writes the fields back.
 */
#include "core/auth/LogoutResponse.h"

#include "base/JsonFields.h"
#include "core/backend/NetworkError.h"

#include <QJsonDocument>

namespace brevilox {

std::optional<LogoutResponse> LogoutResponse::fromJson(const QJsonValue &json)
{
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    JsonFields fields{object};
    LogoutResponse response;
    response.success = fields.requiredBool(QStringLiteral("success"));
    response.message = fields.optionalString(QStringLiteral("message"));
    response.timestamp = fields.requiredString(QStringLiteral("timestamp"));
    // Checked once after all reads, so a missing "success" or "timestamp", or a mistyped
    // "message", all fail here.
    if (!fields.ok) {
        return std::nullopt;
    }
    return response;
}

LogoutResponse LogoutResponse::decode(const QByteArray &data)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    // The parser's own message is kept in the error, e.g. "The data is not valid JSON
    // (unterminated object)."
    if (parseError.error != QJsonParseError::NoError) {
        throw NetworkError::decodingError(
            QStringLiteral("The data is not valid JSON (%1).").arg(parseError.errorString()));
    }
    // Valid JSON that is not an object skips fromJson and ends in the same error as a malformed
    // one.
    std::optional<LogoutResponse> response = document.isObject() ? fromJson(document.object()) : std::nullopt;
    if (!response) {
        throw NetworkError::decodingError(QStringLiteral("The data is not a sign-out answer."));
    }
    return *response;
}

QJsonObject LogoutResponse::toJson() const
{
    QJsonObject object{{QStringLiteral("success"), success}, {QStringLiteral("timestamp"), timestamp}};
    // Leaving the key out instead of writing null keeps an absent message absent when the object
    // is read back.
    if (message) {
        object.insert(QStringLiteral("message"), *message);
    }
    return object;
}

} // namespace brevilox
