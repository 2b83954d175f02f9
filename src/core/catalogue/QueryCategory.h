#pragma once

#include "core/catalogue/Query.h"

namespace brevilox {

// A modifier category ("tone", "format", "recipient", "stance") with its options in display
// order. Identified, compared and hashed by `key` alone, so it can key the request modifiers.
struct QueryCategory {
    QString key;
    bool isMultiQueryAllowed = false; // several options at once, or one replacing the other
    QString value;
    QString title; // also its translation key
    QString emoji;
    std::optional<QString> description;
    QList<Query> queries;

    // Strict: every field but "description" is required; one bad option fails the category.
    static std::optional<QueryCategory> fromJson(const QJsonValue &json);
    QJsonObject toJson() const;

    // "<emoji> <translated title>".
    QString displayTitle() const;

    bool operator==(const QueryCategory &other) const { return key == other.key; }
    bool operator<(const QueryCategory &other) const { return key < other.key; }
};

inline size_t qHash(const QueryCategory &category, size_t seed = 0) { return qHash(category.key, seed); }

} // namespace brevilox
