/*
 * Reads and writes ModifierOption in its two JSON forms. An option without a description is
 * written as the bare name string, and decoding that string gives back an equal option.
 */
#include "core/catalogue/ModifierOption.h"

#include "base/JsonFields.h"

namespace brevilox {

std::optional<ModifierOption> ModifierOption::fromJson(const QJsonValue &json)
{
    // Any string is taken whole as the name, with no description.
    if (json.isString()) {
        return ModifierOption{json.toString(), std::nullopt};
    }
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    JsonFields fields{object};
    ModifierOption option;
    option.name = fields.requiredString(QStringLiteral("name"));
    option.description = fields.optionalString(QStringLiteral("description"));
    if (!fields.ok) {
        return std::nullopt;
    }
    return option;
}

QJsonValue ModifierOption::toJson() const
{
    // Only a present description switches the output to the object form.
    if (!description) {
        return name;
    }
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("description"), *description}};
}

} // namespace brevilox
