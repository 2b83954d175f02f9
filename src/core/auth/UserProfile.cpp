/*
 * Converts the account pane's profile to and from JSON, failing the read when any of its three
 * strings is unusable.
 */
#include "core/auth/UserProfile.h"

#include "base/JsonFields.h"

namespace brevilox {

std::optional<UserProfile> UserProfile::fromJson(const QJsonValue &json)
{
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    JsonFields fields{object};
    UserProfile profile;
    profile.id = fields.requiredString(QStringLiteral("id"));
    profile.name = fields.requiredString(QStringLiteral("name"));
    profile.email = fields.requiredString(QStringLiteral("email"));
    // One bad key among id, name and email fails the whole profile; no partial UserProfile is
    // returned.
    if (!fields.ok) {
        return std::nullopt;
    }
    return profile;
}

QJsonObject UserProfile::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("email"), email}};
}

} // namespace brevilox
