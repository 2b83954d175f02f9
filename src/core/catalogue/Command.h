#pragma once

#include "core/i18n/ResourceReader.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brevilox {

// A command of the catalogue, possibly with sub-commands (for "translate": its target
// languages). Identified by `key`; code that compares commands compares their keys.
struct Command {
    QString key;
    QString value;
    QString title; // also its translation key
    QString emoji;
    std::optional<QString> description;
    std::optional<QList<Command>> subCommands;

    // Strict: "key", "value", "title", "emoji" required strings; sub-commands nest.
    static std::optional<Command> fromJson(const QJsonValue &json);
    QJsonObject toJson() const;

    // "<emoji> <translated title>".
    QString displayTitle() const;

    // The commands named by `names` (title tried first, then key, ignoring letter case), in the
    // commands' order; all of them when `names` is absent or names none of them.
    static QList<Command> filterPreferred(const QList<Command> &commands, const std::optional<QStringList> &names);

    // The sub-commands of "translate" in the resource "commands.json", read anew on every call;
    // empty when the file is missing or does not decode, or has no such command or sub-commands.
    static QList<Command> loadTranslateLanguages(const ResourceReader &resources = ResourceReader::application());
};

} // namespace brevilox
