/*
 * Turns the text endpoint's raw answer bytes into a ProcessingResponse. The bytes must parse as
 * JSON and form an object, and each of the three known keys goes through one helper that reads it
 * as an optional string; any other shape throws NetworkError::decodingError.
 */
#include "core/backend/ProcessingResponse.h"

#include "core/backend/NetworkError.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace brevilox {
namespace {

std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // A key set to null reads the same as a missing key, so {"result": null} leaves result empty.
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    // Numbers, booleans, arrays and objects are not converted: {"error": 5} makes the whole decode
    // throw.
    if (!value.isString()) {
        throw NetworkError::decodingError(QStringLiteral("The value of \"%1\" is not a string.").arg(key));
    }
    return value.toString();
}

} // namespace

ProcessingResponse ProcessingResponse::decode(const QByteArray &data)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw NetworkError::decodingError(QStringLiteral("The data is not valid JSON (%1).")
                                              .arg(parseError.errorString()));
    }
    if (!document.isObject()) {
        throw NetworkError::decodingError(QStringLiteral("Expected a JSON object."));
    }
    const QJsonObject object = document.object();
    ProcessingResponse response;
    response.result = optionalString(object, QStringLiteral("result"));
    response.error = optionalString(object, QStringLiteral("error"));
    response.errorCode = optionalString(object, QStringLiteral("errorCode"));
    return response;
}

} // namespace brevilox
