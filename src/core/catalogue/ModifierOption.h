#pragma once

#include <QHash>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace brevilox {

// One writing-style choice: a name (matched against catalogue options) and, for options the user
// made, an explanation. JSON: the bare name string without a description, else
// {"name", "description"}; both forms decode.
struct ModifierOption {
    QString name;
    std::optional<QString> description;

    static std::optional<ModifierOption> fromJson(const QJsonValue &json);
    QJsonValue toJson() const;

    bool operator==(const ModifierOption &) const = default;
};

inline size_t qHash(const ModifierOption &option, size_t seed = 0)
{
    seed = qHash(option.name, seed);
    seed = ::qHash(option.description ? 1u : 0u, seed);
    return option.description ? qHash(*option.description, seed) : seed;
}

} // namespace brevilox
