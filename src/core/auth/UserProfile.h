#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace brevilox {

// The signed-in user as the account pane shows it. JSON: exactly "id", "name", "email", all
// required strings.
struct UserProfile {
    QString id;
    QString name;
    QString email;

    static std::optional<UserProfile> fromJson(const QJsonValue &json);
    QJsonObject toJson() const;

    bool operator==(const UserProfile &) const = default;
};

} // namespace brevilox
