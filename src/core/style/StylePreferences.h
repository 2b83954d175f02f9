#pragma once

#include "core/catalogue/ModifierOption.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brevilox {

// The user's writing-style choices. Every field is optional; absent differs from an empty list.
// JSON: the keys "gender", "tone", "format", "recipient", "translate"; absent fields are left out,
// and a missing or null key decodes as absent; a key of the wrong type fails the whole value.
struct StylePreferences {
    std::optional<QString> gender;
    std::optional<QList<ModifierOption>> tone;
    std::optional<QList<ModifierOption>> format;
    std::optional<QList<ModifierOption>> recipient;
    std::optional<QStringList> translate;

    static std::optional<StylePreferences> fromJson(const QJsonValue &json);
    // Parses UTF-8 JSON text; absent when it is not JSON or does not decode.
    static std::optional<StylePreferences> fromJsonText(const QByteArray &utf8);
    QJsonObject toJson() const;

    // The compact JSON text, or absent with `error` when some text cannot be written as UTF-8
    // (an unpaired surrogate would otherwise be replaced and the name silently changed).
    std::optional<QByteArray> encoded(QString *error = nullptr) const;

    bool operator==(const StylePreferences &) const = default;
};

} // namespace brevilox
