#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace brevilox {

// One element of a processing request's "modifiers": a modifier category's key and the keys of
// the options chosen in it, in the order they were chosen.
struct TextModifier {
    QString category;
    QStringList values;

    // {"category": ..., "values": [...]}; both always written.
    QJsonObject toJson() const;
    // Strict: both keys required, "category" a string, "values" an array of strings only.
    static std::optional<TextModifier> fromJson(const QJsonValue &json);

    friend bool operator==(const TextModifier &, const TextModifier &) = default;
};

} // namespace brevilox
