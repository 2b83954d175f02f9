/*
 * Tests LanguageManager, which picks one language from the ".lproj" folders under a resource root.
 * It tries the stored preference in UserDefaultsManager first, then the system's language list,
 * then English. Each test builds a throwaway resource tree whose tables map "hello" to
 * "hello-<code>", so localized("hello") shows which table is live. Creating a manager only
 * resolves a language. refresh() or setLanguage() installs the table into the process-wide active
 * table and emits effectiveLanguageChanged, so the fixture clears that shared table around every
 * test.
 */
#include "core/i18n/LanguageManager.h"
#include "core/i18n/Localization.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTranslator>

using namespace brevilox;

namespace {

// A resource folder with "<code>.lproj" folders; each table says its own code under "hello".
class Resources {
public:
    // Every code gets a table, even "Base", so the resolver has to skip "Base" by name rather than
    // for lack of a table.
    explicit Resources(const QStringList &codes)
    {
        for (const QString &code : codes) {
            add(code, QStringLiteral("\"hello\" = \"hello-%1\";").arg(code).toUtf8());
        }
    }
    // The bytes are written verbatim, which lets a test plant a table that fails to parse. mkpath
    // runs first because QFile does not create missing folders.
    void add(const QString &code, const QByteArray &table)
    {
        QDir(m_dir.path()).mkpath(code + ".lproj");
        QFile file(m_dir.path() + "/" + code + ".lproj/Localizable.strings");
        file.open(QIODevice::WriteOnly);
        file.write(table);
    }
    // The folder makes the code appear as a language, while loading its table still fails.
    void addFolderWithoutTable(const QString &code) { QDir(m_dir.path()).mkpath(code + ".lproj"); }
    QString root() const { return m_dir.path(); }

private:
    // QTemporaryDir removes the whole tree when Resources is destroyed, so each loop pass in the
    // resolution test starts from an empty root.
    QTemporaryDir m_dir;
};

class LanguageManagerTest : public ::testing::Test {
protected:
    // The active table is global, and clearing it in both hooks keeps one test's language out of
    // the next test's lookups.
    void SetUp() override { setActiveLocalizationTable(nullptr); }
    void TearDown() override { setActiveLocalizationTable(nullptr); }

    // Members initialise in declaration order: the directory exists before store takes a path in
    // it, and store exists before defaults refers to it.
    QTemporaryDir storeDir;
    SettingsStore store{storeDir.path() + "/group.json"};
    UserDefaultsManager defaults{store};
};

} // namespace

TEST_F(LanguageManagerTest, ResolvesPreferenceThenSystemThenEnglish)
{
    struct Case {
        QStringList folders;
        std::optional<QString> preference;
        QStringList system;
        QString expected;
    };
    // Trace of row two: "xx" has no folder, so the system list is read, and "fr-FR" reduces to the
    // carried "fr". The last row shows that an underscore form like "pt_BR" matches the exact
    // "pt-BR" folder, not just any "pt".
    const QStringList three{"Base", "de", "en", "fr"};
    const Case cases[] = {
        {three, "de", {"fr-FR"}, "de"},              // a listed preference wins over the system
        {three, "xx", {"fr-FR", "en"}, "fr"},        // an unlisted one follows the system
        {three, std::nullopt, {"de-AT", "fr"}, "de"}, // none: best system match, by language
        {three, std::nullopt, {"ja-JP"}, "en"},      // no match: English
        {three, "Base", {"ja"}, "en"},               // "Base" is never a language
        {{"Base"}, std::nullopt, {"de"}, "en"},      // only "Base": English
        {{"Base"}, "Base", {}, "en"},
        {{}, std::nullopt, {"de"}, "en"},
        {{"de", "fr"}, std::nullopt, {"ja"}, "de"},  // no English to fall back on: the first carried
        {{"en", "pt-BR", "pt-PT"}, std::nullopt, {"pt_BR"}, "pt-BR"},
    };
    for (const Case &c : cases) {
        Resources resources(c.folders);
        // The system list is passed in directly, so results do not depend on the machine running
        // the test.
        LanguageManager manager(defaults, resources.root(), c.system);
        EXPECT_EQ(manager.resolveLanguage(c.preference), c.expected)
            << c.folders.join(',').toStdString() << " / " << c.preference.value_or("-").toStdString();
    }
}

TEST_F(LanguageManagerTest, CreationPublishesButInstallsNothing)
{
    Resources resources({"en", "de"});
    defaults.setPreferredLanguage("de");
    LanguageManager manager(defaults, resources.root(), {"en"});
    // The preference is resolved at construction, yet no table is installed until refresh().
    EXPECT_EQ(manager.effectiveLanguage(), "de");
    EXPECT_FALSE(manager.activeLanguageBundle());
    EXPECT_FALSE(activeLocalizationTable());
    EXPECT_EQ(localized("hello"), "hello");

    int changes = 0;
    // Lookups are checked inside the handler, so the table has to be installed before the signal
    // fires.
    QObject::connect(&manager, &LanguageManager::effectiveLanguageChanged, [&] {
        // Whoever rebuilds on the signal already reads the new language.
        EXPECT_EQ(localized("hello"), "hello-de");
        ++changes;
    });
    manager.refresh();
    EXPECT_EQ(changes, 1);
    // After refresh the manager's bundle and the global table are the same object.
    EXPECT_EQ(manager.activeLanguageBundle(), activeLocalizationTable());
    EXPECT_EQ(defaults.preferredLanguage(), "de"); // refresh stores nothing
}

TEST_F(LanguageManagerTest, SetLanguageStoresTheChoiceAndSwitchesTexts)
{
    Resources resources({"Base", "en", "de", "fr"});
    LanguageManager manager(defaults, resources.root(), {"fr-CA"});
    manager.refresh();
    EXPECT_EQ(manager.effectiveLanguage(), "fr");
    EXPECT_EQ(localized("hello"), "hello-fr");

    manager.setLanguage("de");
    EXPECT_EQ(defaults.preferredLanguage(), "de");
    EXPECT_EQ(manager.effectiveLanguage(), "de");
    EXPECT_EQ(localized("hello"), "hello-de");

    // A stale choice is kept as stored, while the system's choice is used.
    manager.setLanguage("../../etc");
    // The raw string is kept even though no folder matches it, and the system's "fr-CA" decides
    // instead.
    EXPECT_EQ(defaults.preferredLanguage(), "../../etc");
    EXPECT_EQ(manager.effectiveLanguage(), "fr");
    EXPECT_EQ(localized("hello"), "hello-fr");

    // Clearing the preference removes the key, so the system list alone yields "fr".
    manager.setLanguage(std::nullopt);
    EXPECT_FALSE(defaults.preferredLanguage());
    EXPECT_EQ(manager.effectiveLanguage(), "fr");
}

TEST_F(LanguageManagerTest, AChoiceResetElsewhereSwitchesTheTextsBack)
{
    Resources resources({"Base", "en", "de", "fr"});
    LanguageManager manager(defaults, resources.root(), {"fr"});
    manager.refresh();
    manager.setLanguage("de");
    int changes = 0;
    QObject::connect(&manager, &LanguageManager::effectiveLanguageChanged, [&] { ++changes; });

    // The manager follows changes made to defaults by others, switching texts and emitting the
    // signal once.
    defaults.resetAll(); // what a sign-out does
    EXPECT_EQ(manager.effectiveLanguage(), "fr");
    EXPECT_EQ(localized("hello"), "hello-fr");
    EXPECT_EQ(changes, 1);

    // The same language under another choice rebuilds nothing.
    defaults.setPreferredLanguage("fr");
    // The preference changed from "de" to "fr", but the effective language was already "fr", so no
    // signal is sent.
    EXPECT_EQ(changes, 1);
}

TEST_F(LanguageManagerTest, QtsOwnTextsFollowTheLanguage)
{
    Resources resources({"Base", "en", "de"});
    LanguageManager manager(defaults, resources.root(), {"en"});
    manager.setLanguage("de");
    const QKeySequence chord(QKeyCombination(Qt::ControlModifier, Qt::Key_M));
    // The probe runs after setLanguage("de") and only checks that Qt's German catalogue exists on
    // this machine. Without it, "Strg+M" could not appear, so the test skips.
    if (QTranslator probe; !probe.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        GTEST_SKIP() << "Qt's German translation is not installed";
    }
    EXPECT_EQ(chord.toString(QKeySequence::NativeText), QStringLiteral("Strg+M"));
    manager.setLanguage("en");
    EXPECT_EQ(chord.toString(QKeySequence::NativeText), QStringLiteral("Ctrl+M"));
}

TEST_F(LanguageManagerTest, TableThatCannotBeLoadedLeavesLookupsOnTheMainTable)
{
    Resources resources({"en", "de"});
    resources.addFolderWithoutTable("fr");
    // The missing semicolon makes the table fail to parse, the same as the absent file in "fr".
    resources.add("it", "\"hello\" = \"broken\"");
    LanguageManager manager(defaults, resources.root(), {"en"});
    manager.setLanguage("de");
    // A bundle is confirmed first, so the checks below show that switching to an unloadable
    // language removes it rather than keeping the German one.
    ASSERT_TRUE(manager.activeLanguageBundle());

    for (const QString code : {"fr", "it"}) {
        manager.setLanguage(code);
        EXPECT_EQ(manager.effectiveLanguage(), code);
        EXPECT_FALSE(manager.activeLanguageBundle());
        EXPECT_FALSE(activeLocalizationTable());
        // "hello" is not in the main table, so the key itself comes back, while a main-table key
        // such as "mac.panel.close" still translates.
        EXPECT_EQ(localized("hello"), "hello");
        EXPECT_EQ(localized("mac.panel.close"), "Close");
    }
}

TEST_F(LanguageManagerTest, AvailableLanguagesUnderTheirOwnNamesSorted)
{
    Resources resources({"Base", "fr", "en", "de", "pt-BR"});
    LanguageManager manager(defaults, resources.root(), {"en"});
    // "Base" is left out, the list is sorted by code, and each name is written in its own
    // language.
    const QList<LanguageManager::Language> expected{
        {"de", "Deutsch"}, {"en", "English"}, {"fr", "Français"}, {"pt-BR", "Português (Brasil)"}};
    EXPECT_EQ(manager.availableLanguages(), expected);
}

TEST_F(LanguageManagerTest, ShippedResourcesOfferEnglishGermanAndFrench)
{
    // Without a root or system list, the manager reads the shipped resources.
    LanguageManager manager(defaults);
    QStringList codes;
    for (const auto &language : manager.availableLanguages()) {
        codes.append(language.code);
    }
    EXPECT_EQ(codes, QStringList({"de", "en", "fr"}));
    manager.setLanguage("fr");
    EXPECT_EQ(localized("Copied"), QStringLiteral("Copié"));

    // English is the main table already: it answers without a second copy of itself.
    manager.setLanguage("en");
    EXPECT_FALSE(activeLocalizationTable());
    EXPECT_EQ(localized("Copied"), QStringLiteral("Copied"));
    EXPECT_EQ(localized("mac.menu.quit"), mainLocalizationTable().value("mac.menu.quit").value_or(QString()));
    EXPECT_NE(localized("mac.menu.quit"), QStringLiteral("mac.menu.quit"));
}
