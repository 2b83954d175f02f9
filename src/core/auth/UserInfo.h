#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace brevilox {

// The account as the backend knows it. JSON: exactly "id", "email", "name", all required strings.
struct UserInfo {
    QString id;
    QString email;
    QString name;

    // Absent when the value is not an object or a key is missing, null or not a string.
    static std::optional<UserInfo> fromJson(const QJsonValue &json);
    QJsonObject toJson() const;

    bool operator==(const UserInfo &) const = default;
};

} // namespace brevilox
