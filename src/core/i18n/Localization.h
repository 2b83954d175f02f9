#pragma once

#include "core/i18n/PlaceholderFormatter.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace brevilox {

class StringsTable;

// The text for `key` in the language in force: the active language's table, else the main
// (English) table; the key itself when neither has it. Every user-facing text goes through here.
QString localized(const QString &key);

// localized(key) used as a format, filled by PlaceholderFormatter (never printf):
// localizedFormat("mac.apply.switchBack", appName).
template<typename... Args>
QString localizedFormat(const QString &key, const Args &...arguments)
{
    return PlaceholderFormatter::format(localized(key), QVariantList{QVariant::fromValue(arguments)...});
}

// The process-wide hook behind localized(): the table of the language in force. Only
// LanguageManager installs it (after resolving a language and loading its table) and clears it
// (when that table cannot be loaded); absent means lookups go to the main table alone.
// Safe to call from any thread.
void setActiveLocalizationTable(std::shared_ptr<const StringsTable> table);
std::shared_ptr<const StringsTable> activeLocalizationTable();

// The main table: the English one of the application's resources, loaded on first use (empty
// when it cannot be loaded, so lookups then give the key).
const StringsTable &mainLocalizationTable();
// Where the main table is read from (":/en.lproj/Localizable.strings").
QString mainLocalizationTablePath();

} // namespace brevilox
