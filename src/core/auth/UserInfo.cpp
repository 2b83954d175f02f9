/*
 * Converts the backend's account record to and from JSON, failing the read when any of the three
 * strings is unusable.
 */
#include "core/auth/UserInfo.h"

#include "base/JsonFields.h"

namespace brevilox {

std::optional<UserInfo> UserInfo::fromJson(const QJsonValue &json)
{
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    JsonFields fields{object};
    UserInfo info;
    info.id = fields.requiredString(QStringLiteral("id"));
    info.email = fields.requiredString(QStringLiteral("email"));
    info.name = fields.requiredString(QStringLiteral("name"));
    // One bad key among id, email and name fails the whole record; no partial UserInfo is
    // returned.
    if (!fields.ok) {
        return std::nullopt;
    }
    return info;
}

QJsonObject UserInfo::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("email"), email}, {QStringLiteral("name"), name}};
}

} // namespace brevilox
