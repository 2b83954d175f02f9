/*
 * Reads and writes command records as JSON objects, nested through `subCommands`, and picks
 * commands out of lists. fromJson and toJson mirror each other: optional fields are written only
 * when present and read as absent when missing. loadTranslateLanguages ties them to the bundled
 * commands.json: it parses every command under "allCommands" and returns the sub-commands of the
 * one keyed "translate".
 */
#include "core/BXCommand.h"

#include "core/JsonFields.h"
#include "core/Localization.h"

#include <QJsonDocument>

namespace brevilox {

std::optional<BXCommand> BXCommand::fromJson(const QJsonValue &json)
{
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    JsonFields fields{object};
    BXCommand command;
    command.key = fields.requiredString(QStringLiteral("key"));
    command.value = fields.requiredString(QStringLiteral("value"));
    command.title = fields.requiredString(QStringLiteral("title"));
    command.emoji = fields.requiredString(QStringLiteral("emoji"));
    command.description = fields.optionalString(QStringLiteral("description"));
    // Each sub-command is parsed by this same function, so nesting may go to any depth.
    command.subCommands = fields.optionalList<BXCommand>(QStringLiteral("subCommands"), &BXCommand::fromJson);
    // Checked once after every field has been read, so a failure in any of them drops the whole
    // record rather than returning it half filled.
    if (!fields.ok) {
        return std::nullopt;
    }
    return command;
}

QJsonObject BXCommand::toJson() const
{
    QJsonObject object{{QStringLiteral("key"), key},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("emoji"), emoji}};
    if (description) {
        object.insert(QStringLiteral("description"), *description);
    }
    // An engaged but empty list still writes an empty "subCommands" array.
    if (subCommands) {
        QJsonArray array;
        for (const BXCommand &sub : *subCommands) {
            array.append(sub.toJson());
        }
        object.insert(QStringLiteral("subCommands"), array);
    }
    return object;
}

QString BXCommand::displayTitle() const
{
    const QString text = localized(title);
    // With emoji "E" and title "Translate" the result is "E Translate"; an empty emoji gives the
    // title alone.
    return emoji.isEmpty() ? text : emoji + QLatin1Char(' ') + text;
}

QList<BXCommand> BXCommand::filterPreferred(const QList<BXCommand> &commands, const std::optional<QStringList> &names)
{
    if (!names) {
        return commands;
    }
    QList<BXCommand> kept;
    for (const BXCommand &command : commands) {
        const bool named = std::any_of(names->cbegin(), names->cend(), [&command](const QString &name) {
            return name.compare(command.title, Qt::CaseInsensitive) == 0
                || name.compare(command.key, Qt::CaseInsensitive) == 0;
        });
        if (named) {
            kept.append(command);
        }
    }
    // Matching is on title or key, ignoring case, and keeps the input order; when no name matches
    // anything, the full list comes back rather than an empty one.
    return kept.isEmpty() ? commands : kept;
}

QList<BXCommand> BXCommand::loadTranslateLanguages(const ResourceReader &resources)
{
    const std::optional<QByteArray> data = resources.read(QStringLiteral("commands.json"));
    if (!data) {
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject()) {
        return {};
    }
    const QJsonObject root = document.object();
    JsonFields fields{root};
    const QList<BXCommand> commands = fields.requiredList<BXCommand>(QStringLiteral("allCommands"), &BXCommand::fromJson);
    if (!fields.ok) {
        return {};
    }
    // Only the first command keyed "translate" counts; one without sub-commands gives an empty
    // list, as does every failure above.
    for (const BXCommand &command : commands) {
        if (command.key == QLatin1String("translate")) {
            return command.subCommands.value_or(QList<BXCommand>());
        }
    }
    return {};
}

} // namespace brevilox
