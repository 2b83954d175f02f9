/*
 * Builds modifier options from catalogue JSON or from a name the user typed, writes them back as
 * JSON, and formats their display title. toJson writes "isCustom", but fromJson never reads it, so
 * an option read back from JSON is never custom. Titles are translated through localized() unless
 * the option is custom.
 */
#include "core/catalogue/Query.h"

#include "base/JsonFields.h"
#include "core/i18n/Localization.h"

namespace brevilox {

// The emoji stays empty, so displayTitle shows only the name.
Query Query::custom(const QString &name)
{
    Query query;
    query.key = name;
    query.value = name;
    query.title = name;
    query.isCustom = true;
    return query;
}

std::optional<Query> Query::fromJson(const QJsonValue &json)
{
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    JsonFields fields{object};
    Query query;
    query.key = fields.requiredString(QStringLiteral("key"));
    query.value = fields.requiredString(QStringLiteral("value"));
    query.title = fields.requiredString(QStringLiteral("title"));
    query.emoji = fields.requiredString(QStringLiteral("emoji"));
    query.description = fields.optionalString(QStringLiteral("description"));
    // A missing flag means false.
    query.isMultiSubQueryAllowed = fields.optionalBool(QStringLiteral("isMultiSubQueryAllowed")).value_or(false);
    // Sub-options are read by this same function, so they follow the same required fields.
    query.subQueries = fields.optionalList<Query>(QStringLiteral("subQueries"), &Query::fromJson);
    if (!fields.ok) {
        return std::nullopt;
    }
    return query;
}

QJsonObject Query::toJson() const
{
    QJsonObject object{{QStringLiteral("key"), key},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("emoji"), emoji},
                       {QStringLiteral("isMultiSubQueryAllowed"), isMultiSubQueryAllowed},
                       {QStringLiteral("isCustom"), isCustom}};
    // Optional fields are written only when present, and an absent list differs from an empty one.
    if (description) {
        object.insert(QStringLiteral("description"), *description);
    }
    if (subQueries) {
        QJsonArray array;
        for (const Query &sub : *subQueries) {
            array.append(sub.toJson());
        }
        object.insert(QStringLiteral("subQueries"), array);
    }
    return object;
}

QString Query::displayTitle() const
{
    // A custom title is the user's own text, not a translation key. For example, a custom "Pirate"
    // with no emoji displays as "Pirate".
    const QString text = isCustom ? title : localized(title);
    return emoji.isEmpty() ? text : emoji + QLatin1Char(' ') + text;
}

} // namespace brevilox
