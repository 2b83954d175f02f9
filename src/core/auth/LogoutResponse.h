#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace brevilox {

// The answer of the backend sign-out. JSON: "success" (bool) and "timestamp" (string) required,
// "message" (string) optional and left out when absent; unknown keys are ignored.
struct LogoutResponse {
    bool success = false;
    std::optional<QString> message;
    QString timestamp;

    // Absent when the value is not an object or a field is missing (if required) or mistyped.
    static std::optional<LogoutResponse> fromJson(const QJsonValue &json);
    // Parses UTF-8 JSON; throws NetworkError::decodingError when it is not such an object.
    static LogoutResponse decode(const QByteArray &data);
    QJsonObject toJson() const;

    bool operator==(const LogoutResponse &) const = default;
};

} // namespace brevilox
