/*
 * Checks the shipped translation tables, read from the Qt resource system at
 * ":/<code>.lproj/Localizable.strings", against the English table, and checks the lookup order of
 * localized(). The table helper reports a load failure as a test failure and returns an empty
 * table, so the comparisons still run and show what is missing. ActiveTableReset puts the global
 * active table back to null when a test leaves, even through an early ASSERT return.
 */
#include "core/i18n/Localization.h"
#include "core/i18n/StringsTable.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace brevilox;

namespace {

StringsTable table(const QString &code)
{
    QString error;
    auto loaded = StringsTable::load(QStringLiteral(":/%1.lproj/Localizable.strings").arg(code), &error);
    EXPECT_TRUE(loaded) << code.toStdString() << ": " << error.toStdString();
    return loaded.value_or(StringsTable());
}

struct ActiveTableReset {
    ~ActiveTableReset() { setActiveLocalizationTable(nullptr); }
};

} // namespace

TEST(LocalizationTest, EveryShippedTableHasExactlyTheEnglishKeysAndPlaceholders)
{
    const StringsTable english = table("en");
    // A floor on the English size keeps an empty or truncated main table from making every
    // comparison below pass trivially.
    ASSERT_GT(english.size(), 100);
    QStringList keys = english.keys();
    keys.sort();

    const QStringList codes = QDir(":/").entryList({"*.lproj"}, QDir::Dirs);
    ASSERT_TRUE(codes.contains("de.lproj") && codes.contains("fr.lproj")) << codes.join(' ').toStdString();
    for (const QString &folder : codes) {
        // chopped(6) drops ".lproj", turning "de.lproj" into "de". English is in the list too and
        // is compared with itself.
        const QString code = folder.chopped(6);
        const StringsTable other = table(code);
        QStringList otherKeys = other.keys();
        otherKeys.sort();
        EXPECT_EQ(otherKeys, keys) << code.toStdString();
        for (const QString &key : keys) {
            // A signature lists each placeholder's position and kind whatever the order. An
            // English text whose placeholders contradict each other gives none, and the ASSERT
            // stops there.
            const auto expected = PlaceholderFormatter::signature(english.value(key).value_or(QString()));
            ASSERT_TRUE(expected) << key.toStdString();
            EXPECT_EQ(PlaceholderFormatter::signature(other.value(key).value_or(QString())), expected)
                << code.toStdString() << " " << key.toStdString();
        }
    }
}

TEST(LocalizationTest, FormatKeysTakeOneText)
{
    // Callers fill these with exactly one text; a table that asks for more would show garbage.
    const StringsTable english = table("en");
    for (const char *key : {"mac.apply.switchBack", "mac.panel.hint.run", "mac.panel.source.app",
                            "mac.wall.empty.description", "mac.settings.shortcut.taken", "mac.menu.signedInAs",
                            "mac.menu.open", "mac.setup.tutorial.highlight.line", "Add %@", "Version: %@"}) {
        // "1:@" is a single object argument in position one. A signature with a second entry means
        // the caller's one argument leaves a gap.
        EXPECT_EQ(PlaceholderFormatter::signature(english.value(key).value_or(QString())), QStringList({"1:@"})) << key;
    }
}

TEST(LocalizationTest, LooksUpActiveTableThenMainTableThenKey)
{
    ActiveTableReset reset;
    // Cleared explicitly, since another test may have left a table installed.
    setActiveLocalizationTable(nullptr);
    EXPECT_EQ(localized("Copied"), QStringLiteral("Copied"));
    EXPECT_EQ(localized("mac.panel.close"), QStringLiteral("Close"));
    EXPECT_EQ(localized("no.such.key"), QStringLiteral("no.such.key"));

    auto german = std::make_shared<const StringsTable>(*StringsTable::parse("\"Copied\" = \"Kopiert\";\n"
                                                                            "\"mac.apply.switchBack\" = \"Zurück zu %@.\";"));
    setActiveLocalizationTable(german);
    EXPECT_EQ(localized("Copied"), QStringLiteral("Kopiert"));
    // A key missing from the active table falls through to the main table; only a key found in
    // neither comes back as itself.
    EXPECT_EQ(localized("mac.panel.close"), QStringLiteral("Close")); // missing in the active table
    // The format text comes from the active table, and the argument fills its "%@".
    EXPECT_EQ(localizedFormat("mac.apply.switchBack", QStringLiteral("Mail")), QStringLiteral("Zurück zu Mail."));
}
