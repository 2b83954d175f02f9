/*
 * Converts catalogue commands between JSON and Command, formats their titles, narrows a list to
 * preferred names and pulls the translation languages out of the bundled "commands.json". Decoding
 * reads every field through JsonFields and turns a failed ok into nullopt. Sub-commands decode
 * recursively through this same fromJson.
 */
#include "core/catalogue/Command.h"

#include "base/JsonFields.h"
#include "core/i18n/Localization.h"

#include <QJsonDocument>

namespace brevilox {

std::optional<Command> Command::fromJson(const QJsonValue &json)
{
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    // The reads are not short-circuited; the single check of fields.ok after them decides whether
    // the command is kept.
    JsonFields fields{object};
    Command command;
    command.key = fields.requiredString(QStringLiteral("key"));
    command.value = fields.requiredString(QStringLiteral("value"));
    command.title = fields.requiredString(QStringLiteral("title"));
    command.emoji = fields.requiredString(QStringLiteral("emoji"));
    command.description = fields.optionalString(QStringLiteral("description"));
    command.subCommands = fields.optionalList<Command>(QStringLiteral("subCommands"), &Command::fromJson);
    if (!fields.ok) {
        return std::nullopt;
    }
    return command;
}

QJsonObject Command::toJson() const
{
    QJsonObject object{{QStringLiteral("key"), key},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("emoji"), emoji}};
    // Absent optionals leave their keys out, while a present but empty sub-command list is written
    // as [].
    if (description) {
        object.insert(QStringLiteral("description"), *description);
    }
    if (subCommands) {
        QJsonArray array;
        for (const Command &sub : *subCommands) {
            array.append(sub.toJson());
        }
        object.insert(QStringLiteral("subCommands"), array);
    }
    return object;
}

QString Command::displayTitle() const
{
    const QString text = localized(title);
    // An empty emoji drops the separating space too, leaving just the translated title.
    return emoji.isEmpty() ? text : emoji + QLatin1Char(' ') + text;
}

QList<Command> Command::filterPreferred(const QList<Command> &commands, const std::optional<QStringList> &names)
{
    if (!names) {
        return commands;
    }
    QList<Command> kept;
    for (const Command &command : commands) {
        // Each command is tested against every name. For example, names ["Translate"] over
        // commands keyed translate and reply keep only translate.
        const bool named = std::any_of(names->cbegin(), names->cend(), [&command](const QString &name) {
            return name.compare(command.title, Qt::CaseInsensitive) == 0
                || name.compare(command.key, Qt::CaseInsensitive) == 0;
        });
        if (named) {
            kept.append(command);
        }
    }
    // If no name matches, the full list comes back, so the result is empty only when commands is.
    return kept.isEmpty() ? commands : kept;
}

QList<Command> Command::loadTranslateLanguages(const ResourceReader &resources)
{
    const std::optional<QByteArray> data = resources.read(QStringLiteral("commands.json"));
    if (!data) {
        return {};
    }
    // The parse error is not inspected; invalid JSON gives a null document, which then fails the
    // object check.
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject()) {
        return {};
    }
    const QJsonObject root = document.object();
    JsonFields fields{root};
    const QList<Command> commands = fields.requiredList<Command>(QStringLiteral("allCommands"), &Command::fromJson);
    if (!fields.ok) {
        return {};
    }
    for (const Command &command : commands) {
        // The first command keyed "translate" decides: if it lacks sub-commands the result is
        // empty, even when a later one has them.
        if (command.key == QLatin1String("translate")) {
            return command.subCommands.value_or(QList<Command>());
        }
    }
    return {};
}

} // namespace brevilox
