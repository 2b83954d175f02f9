/*
 * Keeps a mutex-guarded, process-wide pointer to the active language's table next to a main table
 * that is loaded once on first use. localized() then tries the active table, then the main table,
 * then returns the key itself.
 */
#include "core/i18n/Localization.h"
#include "base/LogCategories.h"

#include "core/i18n/StringsTable.h"

#include <QMutex>


namespace brevilox {
namespace {

QMutex &hookMutex()
{
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<const StringsTable> &activeTable()
{
    static std::shared_ptr<const StringsTable> table;
    return table;
}

} // namespace

void setActiveLocalizationTable(std::shared_ptr<const StringsTable> table)
{
    // The lock covers only the pointer swap. A caller already holding the previous table keeps it
    // alive through its own shared_ptr copy.
    QMutexLocker lock(&hookMutex());
    activeTable() = std::move(table);
}

std::shared_ptr<const StringsTable> activeLocalizationTable()
{
    QMutexLocker lock(&hookMutex());
    return activeTable();
}

QString mainLocalizationTablePath()
{
    return QStringLiteral(":/en.lproj/Localizable.strings");
}

const StringsTable &mainLocalizationTable()
{
    // Thread-safe one-time initialisation.
    static const StringsTable table = [] {
        QString error;
        auto loaded = StringsTable::load(mainLocalizationTablePath(), &error);
        if (!loaded) {
            qCWarning(lcCore).noquote() << QStringLiteral("⚠️ Localization: main table unavailable (%1)").arg(error);
            // A failed load leaves an empty table, so every lookup that reaches it falls back to
            // the key.
            return StringsTable();
        }
        return std::move(*loaded);
    }();
    return table;
}

QString localized(const QString &key)
{
    // One copy serves both the null check and the lookup, so a concurrent swap cannot change the
    // table in between.
    if (const auto active = activeLocalizationTable()) {
        if (auto text = active->value(key)) {
            return *text;
        }
    }
    return mainLocalizationTable().value(key).value_or(key);
}

} // namespace brevilox
