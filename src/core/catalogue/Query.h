#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brevilox {

// One option of a modifier category. Identified, compared and hashed by `key` alone.
struct Query {
    QString key;
    QString value;
    QString title; // also its translation key
    QString emoji;
    std::optional<QString> description;
    bool isMultiSubQueryAllowed = false;
    std::optional<QList<Query>> subQueries;
    // Made by the style merge from a name the user typed; never read from a file.
    bool isCustom = false;

    // An option made from a name the user typed: key, value and title are the name.
    static Query custom(const QString &name);

    // Strict: "key", "value", "title", "emoji" required strings; "isCustom" is ignored.
    static std::optional<Query> fromJson(const QJsonValue &json);
    QJsonObject toJson() const;

    // "<emoji> <title text>", the title translated unless the option is custom.
    QString displayTitle() const;

    bool operator==(const Query &other) const { return key == other.key; }
};

inline size_t qHash(const Query &query, size_t seed = 0) { return qHash(query.key, seed); }

} // namespace brevilox
