/*
 * Reads a modifier category and its options strictly from JSON, writes it back, and formats its
 * title. Options are read with Query::fromJson in file order, and that order is the order they are
 * displayed in. The title always goes through localized(), unlike a custom option's title.
 */
#include "core/catalogue/QueryCategory.h"

#include "base/JsonFields.h"
#include "core/i18n/Localization.h"

namespace brevilox {

std::optional<QueryCategory> QueryCategory::fromJson(const QJsonValue &json)
{
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    JsonFields fields{object};
    QueryCategory category;
    category.key = fields.requiredString(QStringLiteral("key"));
    // The flag is required here, unlike isMultiSubQueryAllowed on an option.
    category.isMultiQueryAllowed = fields.requiredBool(QStringLiteral("isMultiQueryAllowed"));
    category.value = fields.requiredString(QStringLiteral("value"));
    category.title = fields.requiredString(QStringLiteral("title"));
    category.emoji = fields.requiredString(QStringLiteral("emoji"));
    category.description = fields.optionalString(QStringLiteral("description"));
    category.queries = fields.requiredList<Query>(QStringLiteral("queries"), &Query::fromJson);
    if (!fields.ok) {
        return std::nullopt;
    }
    return category;
}

// "queries" is always written, even when empty, while "description" is written only when present.
QJsonObject QueryCategory::toJson() const
{
    QJsonArray array;
    for (const Query &query : queries) {
        array.append(query.toJson());
    }
    QJsonObject object{{QStringLiteral("key"), key},
                       {QStringLiteral("isMultiQueryAllowed"), isMultiQueryAllowed},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("emoji"), emoji},
                       {QStringLiteral("queries"), array}};
    if (description) {
        object.insert(QStringLiteral("description"), *description);
    }
    return object;
}

QString QueryCategory::displayTitle() const
{
    const QString text = localized(title);
    return emoji.isEmpty() ? text : emoji + QLatin1Char(' ') + text;
}

} // namespace brevilox
