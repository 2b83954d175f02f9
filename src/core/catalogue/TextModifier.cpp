/*
 * Converts a request modifier to and from JSON. Reading gives nothing rather than a partial list:
 * {"category":"tone","values":["formal",1]} yields nothing. An empty "values" array gives a
 * modifier with no values.
 */
#include "core/catalogue/TextModifier.h"

#include <QJsonArray>

namespace brevilox {

QJsonObject TextModifier::toJson() const
{
    return QJsonObject{{QStringLiteral("category"), category},
                       {QStringLiteral("values"), QJsonArray::fromStringList(values)}};
}

std::optional<TextModifier> TextModifier::fromJson(const QJsonValue &json)
{
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    const QJsonValue category = object.value(QStringLiteral("category"));
    const QJsonValue values = object.value(QStringLiteral("values"));
    if (!category.isString() || !values.isArray()) {
        return std::nullopt;
    }
    TextModifier modifier{category.toString(), {}};
    for (const QJsonValue &value : values.toArray()) {
        if (!value.isString()) {
            return std::nullopt;
        }
        modifier.values.append(value.toString());
    }
    return modifier;
}

} // namespace brevilox
