/*
 * Tests PromptManager's catalogue loading and persistence. It reads commands.json and
 * query_categories.json through a reader that logs each request and can fail a set number of
 * times. The tests cover single loading and the retry after a failed attempt, the array and
 * dictionary views, the merging of style preferences guarded by a stamp, and the saving and
 * reading of the selection in the settings store. The fixture holds a temporary store and its
 * defaults, and loaded() builds a manager and waits for it to finish loading.
 */
#include "core/i18n/Localization.h"
#include "core/catalogue/PromptManager.h"
#include "core/i18n/StringsTable.h"

#include "support/CatalogueFixture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QMutex>
#include <QTemporaryDir>

using namespace brevilox;

namespace {

using test::catalogue::kCategories;
using test::catalogue::kCommands;

// Serves fixed documents (absent = missing) and records every read; safe on the worker thread.
struct CountingReader {
    // The log sits behind a shared_ptr, so every copy of the reader function and the test itself
    // see the same list of reads and the same failure count. The mutex guards them because reads
    // may come from another thread.
    struct Log {
        QMutex mutex;
        QStringList reads;
        int failuresLeft = 0; // the first reads of "commands.json" that fail
    };
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::optional<QByteArray> commands = kCommands;
    std::optional<QByteArray> categories = kCategories;

    ResourceReader reader() const
    {
        // The documents are copied when reader() is called, so changing commands or categories
        // afterwards does not affect readers already made. Only the log is shared.
        return ResourceReader([log = log, commands = commands, categories = categories](const QString &name)
                                  -> std::optional<QByteArray> {
            QMutexLocker lock(&log->mutex);
            log->reads.append(name);
            if (name == "commands.json") {
                // Only commands.json reads use up the failure count. For example, failuresLeft = 1
                // makes the first commands.json read return nothing, and later reads serve the
                // document.
                if (log->failuresLeft > 0) {
                    --log->failuresLeft;
                    return std::nullopt;
                }
                return commands;
            }
            // Any name other than the two known files reads as missing.
            return name == "query_categories.json" ? categories : std::nullopt;
        });
    }
    QStringList reads() const
    {
        QMutexLocker lock(&log->mutex);
        return log->reads;
    }
};

QStringList keysOf(const auto &list)
{
    QStringList keys;
    for (const auto &element : list) {
        keys.append(element.key);
    }
    return keys;
}

class PromptManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<PromptManager> loaded(const CountingReader &reader)
    {
        auto manager = std::make_unique<PromptManager>(defaults, reader.reader());
        QCoro::waitFor(manager->loadConfiguration());
        return manager;
    }
    // Checks that the array and the dictionary hold the same options for the category, and returns
    // the dictionary's keys.
    QStringList queryKeys(const PromptManager &manager, const QString &category)
    {
        const QStringList fromDictionary = keysOf(manager.modifierCategories().value(category).queries);
        for (const auto &listed : manager.modifierCategoriesArray()) {
            if (listed.key == category) {
                EXPECT_EQ(keysOf(listed.queries), fromDictionary) << "list and dictionary disagree";
            }
        }
        return fromDictionary;
    }
    QStringList languages(const PromptManager &manager)
    {
        // Index 3 assumes the fixture order grammar, rewrite, reply, translate.
        const QStringList fromDictionary = keysOf(*manager.commands().value("translate").subCommands);
        EXPECT_EQ(keysOf(*manager.commandsArray().at(3).subCommands), fromDictionary);
        return fromDictionary;
    }
    void setPreferences(const char *json)
    {
        // .value() throws if the JSON text does not decode, so a mistyped fixture stops the test
        // at once.
        defaults.setStylePreferences(StylePreferences::fromJsonText(json).value());
    }

    QTemporaryDir dir;
    SettingsStore store{dir.path() + "/group.json"};
    UserDefaultsManager defaults{store};
};

} // namespace

TEST_F(PromptManagerTest, LoadsBothDocumentsOnceInFileOrder)
{
    CountingReader reader;
    auto manager = loaded(reader);
    EXPECT_TRUE(manager->isConfigLoaded());
    EXPECT_EQ(keysOf(manager->commandsArray()),
              QStringList({"grammar", "rewrite", "reply", "translate", "shorten", "expand"}));
    EXPECT_EQ(keysOf(manager->modifierCategoriesArray()), QStringList({"tone", "format", "recipient", "stance"}));
    EXPECT_EQ(manager->commands().size(), 6);
    EXPECT_EQ(keysOf(manager->bundledCommands()), keysOf(manager->commandsArray()));
    // commands.json is read before query_categories.json, and each is read only once.
    EXPECT_EQ(reader.reads(), QStringList({"commands.json", "query_categories.json"}));

    QCoro::waitFor(manager->loadConfiguration());
    EXPECT_EQ(reader.reads().size(), 2); // loaded: no file is read again
}

// One attempt reads commands.json and, only if that succeeds, query_categories.json. A failed
// attempt is retried once. After two failures the manager counts as loaded but has no commands, no
// categories and no stamp.
TEST_F(PromptManagerTest, FailedAttemptIsRetriedOnceThenLeavesAnEmptyLoadedCatalogue)
{
    struct Case {
        const char *name;
        std::optional<QByteArray> commands;
        std::optional<QByteArray> categories;
        int initialFailures;
        QStringList expectedReads;
        int expectedCommands;
    };
    const QStringList one{"commands.json", "query_categories.json"};
    // Case traces: "missing commands" stops each attempt after the first read, giving
    // commands.json twice. "broken categories" reads both files on both attempts. "first attempt
    // fails" reads commands.json, fails, then reads both files and keeps all 6 commands. "empty
    // lists" succeeds on the first attempt with nothing loaded.
    const Case cases[] = {
        {"missing commands", std::nullopt, kCategories, 0, {"commands.json", "commands.json"}, 0},
        {"broken categories", kCommands, QByteArray(R"({"queryCategories":[{"key":"tone"}]})"), 0, one + one, 0},
        {"missing categories", kCommands, std::nullopt, 0, one + one, 0},
        {"not JSON", QByteArray("{"), kCategories, 0, {"commands.json", "commands.json"}, 0},
        {"option without emoji", kCommands,
         QByteArray(R"({"queryCategories":[{"key":"t","isMultiQueryAllowed":true,"value":"","title":"","emoji":"",
            "queries":[{"key":"a","value":"","title":""}]}]})"), 0, one + one, 0},
        {"first attempt fails", kCommands, kCategories, 1, QStringList{"commands.json"} + one, 6},
        {"empty lists", QByteArray(R"({"allCommands":[]})"), QByteArray(R"({"queryCategories":[]})"), 0, one, 0},
    };
    for (const Case &c : cases) {
        CountingReader reader;
        reader.commands = c.commands;
        reader.categories = c.categories;
        reader.log->failuresLeft = c.initialFailures;
        auto manager = loaded(reader);
        EXPECT_TRUE(manager->isConfigLoaded()) << c.name;
        EXPECT_EQ(reader.reads(), c.expectedReads) << c.name;
        EXPECT_EQ(manager->commandsArray().size(), c.expectedCommands) << c.name;
        EXPECT_EQ(manager->commands().size(), c.expectedCommands) << c.name;
        if (c.expectedCommands == 0) {
            EXPECT_TRUE(manager->modifierCategoriesArray().isEmpty()) << c.name;
            EXPECT_FALSE(manager->mergedStyleStamp()) << c.name;
        }
        QCoro::waitFor(manager->loadConfiguration());
        EXPECT_EQ(reader.reads(), c.expectedReads) << c.name << ": a loaded catalogue is never read again";
    }
}

// The array keeps both duplicate records, while the dictionary keeps the one listed later.
TEST_F(PromptManagerTest, LaterDuplicateKeyWinsInTheDictionary)
{
    CountingReader reader;
    reader.commands = R"({"allCommands":[{"key":"a","value":"","title":"first","emoji":""},
                                         {"key":"a","value":"","title":"second","emoji":""}]})";
    auto manager = loaded(reader);
    EXPECT_EQ(manager->commandsArray().size(), 2);
    EXPECT_EQ(manager->commands().value("a").title, "second");
}

TEST_F(PromptManagerTest, StyleMergeNarrowsAndExtendsCategories)
{
    // Tone: a title in another case, a value, an unknown name twice in different cases, given
    // out of catalogue order. Format: empty list. Recipient: absent.
    setPreferences(R"({"tone":["casual",{"name":"PRO","description":"d"},"Pirate","pirate","FRIENDLY"],
                       "format":[],"translate":["german","French"]})");
    auto manager = loaded(CountingReader());
    // Names match by title or value in any case. Known options keep catalogue order, whatever
    // order the preferences give them in. The unknown name is added once, at the end, as a custom
    // option with the spelling it first appears in.
    EXPECT_EQ(queryKeys(*manager, "tone"), QStringList({"professional", "friendly", "casual", "Pirate"}));
    const Query pirate = manager->modifierCategories().value("tone").queries.last();
    EXPECT_TRUE(pirate.isCustom);
    EXPECT_EQ(pirate.title, "Pirate");
    EXPECT_EQ(pirate.value, "Pirate");
    EXPECT_TRUE(pirate.emoji.isEmpty());
    EXPECT_FALSE(pirate.description); // the user's description is not carried into the catalogue
    // An empty list empties the category. A category the preferences leave out (recipient, stance)
    // stays as it is.
    EXPECT_TRUE(queryKeys(*manager, "format").isEmpty());
    EXPECT_EQ(queryKeys(*manager, "recipient"), QStringList({"manager"}));
    EXPECT_EQ(queryKeys(*manager, "stance"), QStringList({"agree"}));
    EXPECT_EQ(languages(*manager), QStringList({"german", "french"}));
    // The stamp recorded is the one the defaults wrote beside the preferences.
    EXPECT_EQ(manager->mergedStyleStamp(), store.stringValue(UserDefaultsManager::kStylePreferencesStamp));
    // The bundled catalogue stays as read.
    EXPECT_EQ(keysOf(manager->bundledModifierCategories().first().queries),
              QStringList({"professional", "friendly", "casual"}));
}

TEST_F(PromptManagerTest, TranslateKeepsAllLanguagesWhenPreferencesNameNone)
{
    // For translate, an empty list, names that match nothing, or no entry at all keep every
    // language. This differs from a category, where an empty list empties it.
    for (const char *json : {R"({"translate":[]})", R"({"translate":["Klingon"]})", R"({})"}) {
        setPreferences(json);
        PromptManager manager(defaults, CountingReader().reader());
        QCoro::waitFor(manager.loadConfiguration());
        EXPECT_EQ(languages(manager), QStringList({"english", "german", "french"})) << json;
    }
}

TEST_F(PromptManagerTest, UndecodableStoredPreferencesMergeNothingButRecordTheStamp)
{
    // The stored JSON gives tone as a string, not a list, so it does not decode. Nothing is
    // merged, but the stamp is still recorded.
    defaults.setStylePreferencesJson(QByteArray(R"({"tone":"casual"})"));
    auto manager = loaded(CountingReader());
    EXPECT_EQ(queryKeys(*manager, "tone").size(), 3);
    EXPECT_EQ(languages(*manager).size(), 3);
    EXPECT_TRUE(manager->mergedStyleStamp());
}

// A refresh merges again only when the stored stamp differs from the one last merged.
TEST_F(PromptManagerTest, RefreshMergesAgainOnlyWhenTheStampChanged)
{
    // Both stamps absent: nothing to do, even though preferences appear behind our back.
    auto manager = loaded(CountingReader());
    EXPECT_FALSE(manager->mergedStyleStamp());
    // Writing straight to the store leaves the stamp unchanged, so both stamps stay absent and the
    // refresh does nothing.
    store.setString(UserDefaultsManager::kStylePreferences, R"({"tone":[]})");
    manager->refreshStylePreferencesIfNeeded();
    EXPECT_EQ(queryKeys(*manager, "tone").size(), 3);

    setPreferences(R"({"tone":["casual"],"translate":["english"]})");
    manager->refreshStylePreferencesIfNeeded();
    EXPECT_EQ(queryKeys(*manager, "tone"), QStringList({"casual"}));
    EXPECT_EQ(languages(*manager), QStringList({"english"}));

    // Same stamp: a change of the categories made since is not undone.
    const auto stamp = manager->mergedStyleStamp();
    manager->refreshStylePreferencesIfNeeded();
    EXPECT_EQ(manager->mergedStyleStamp(), stamp);

    // Sign-out: a new stamp and no preferences bring the whole catalogue back.
    defaults.resetAll();
    manager->refreshStylePreferencesIfNeeded();
    EXPECT_EQ(queryKeys(*manager, "tone").size(), 3);
    EXPECT_EQ(languages(*manager).size(), 3);
    EXPECT_EQ(manager->mergedStyleStamp(), store.stringValue(UserDefaultsManager::kStylePreferencesStamp));
}

// With an empty category list loaded, a refresh does not narrow the languages, even though the
// stamp has changed.
TEST_F(PromptManagerTest, CatalogueWithoutCategoriesIsNeverRefreshed)
{
    CountingReader reader;
    reader.categories = R"({"queryCategories":[]})";
    auto manager = loaded(reader);
    setPreferences(R"({"translate":["german"]})");
    manager->refreshStylePreferencesIfNeeded();
    EXPECT_EQ(languages(*manager).size(), 3);
}

// Works on a manager that was never loaded, since saving and reading go only through the store.
TEST_F(PromptManagerTest, SavedSelectionRoundTrip)
{
    PromptManager manager(defaults, CountingReader().reader());
    manager.saveSelection("translate", QStringList{"german", "french"}, {{"tone", {"casual", "pro"}}, {"format", {}}});
    auto saved = manager.loadSelection();
    EXPECT_EQ(saved.commandKey, "translate");
    EXPECT_EQ(saved.subCommandKeys, QStringList({"german", "french"}));
    const QMap<QString, QStringList> modifiers{{"tone", {"casual", "pro"}}, {"format", {}}};
    EXPECT_EQ(saved.modifierKeys, modifiers);

    // A missing sub-command list removes its key from the store, but an empty modifier map is
    // still written as an empty dictionary.
    manager.saveSelection("rewrite", std::nullopt, {});
    saved = manager.loadSelection();
    EXPECT_EQ(saved.commandKey, "rewrite");
    EXPECT_FALSE(saved.subCommandKeys);
    EXPECT_FALSE(store.contains(PromptManager::kSelectedSubCommands));
    EXPECT_TRUE(saved.modifierKeys.isEmpty());
    EXPECT_TRUE(store.dictionaryValue(PromptManager::kSelectedModifiers)); // written, empty

    // An empty sub-command list is stored and read back as an empty list, which stays distinct
    // from no list.
    manager.saveSelection("translate", QStringList(), {});
    EXPECT_EQ(manager.loadSelection().subCommandKeys, QStringList());
}

// Each stored value of the wrong type reads as absent or empty instead of failing.
TEST_F(PromptManagerTest, MalformedSavedSelectionReadsAsAbsentOrEmpty)
{
    PromptManager manager(defaults, CountingReader().reader());
    EXPECT_FALSE(manager.loadSelection().commandKey);

    store.setBool(PromptManager::kSelectedCommand, true);
    store.setDictionary(PromptManager::kSelectedSubCommands, QJsonObject{{"a", 1}});
    store.setStringList(PromptManager::kSelectedModifiers, {"tone"});
    auto saved = manager.loadSelection();
    EXPECT_FALSE(saved.commandKey);
    EXPECT_FALSE(saved.subCommandKeys);
    EXPECT_TRUE(saved.modifierKeys.isEmpty());

    store.setDictionary(PromptManager::kSelectedSubCommands, QJsonObject()); // not an array
    store.setDictionary(PromptManager::kSelectedModifiers,
                        QJsonObject{{"tone", QJsonArray{"casual"}}, {"format", QJsonArray{"email", 1}}});
    saved = manager.loadSelection();
    EXPECT_FALSE(saved.subCommandKeys);
    EXPECT_TRUE(saved.modifierKeys.isEmpty()); // one bad value empties the whole dictionary

    store.setDictionary(PromptManager::kSelectedModifiers, QJsonObject{{"tone", QJsonArray{"casual"}}, {"format", "email"}});
    EXPECT_TRUE(manager.loadSelection().modifierKeys.isEmpty());
}

TEST_F(PromptManagerTest, ShippedCatalogueLoadsWithTheCommandsAndCategoriesTheAppNames)
{
    // With no reader given, the manager reads the resources shipped with the app.
    PromptManager manager(defaults);
    QCoro::waitFor(manager.loadConfiguration());
    for (const char *key : {"grammar", "rewrite", "shorten", "expand", "reply", "translate"}) {
        EXPECT_TRUE(manager.commands().contains(key)) << key;
    }
    EXPECT_GE(manager.commands().value("translate").subCommands.value_or(QList<Command>()).size(), 12);
    for (const char *key : {"tone", "format", "recipient", "stance"}) {
        ASSERT_TRUE(manager.modifierCategories().contains(key)) << key;
        EXPECT_GE(manager.modifierCategories().value(key).queries.size(), 3) << key;
    }
    // Called with no argument, loadTranslateLanguages reads the same shipped catalogue, so its
    // count must match the loaded translate list.
    EXPECT_EQ(Command::loadTranslateLanguages().size(),
              manager.commands().value("translate").subCommands->size());

    // Every title and description has its text in the English table (and so in all tables).
    const StringsTable &english = mainLocalizationTable();
    QStringList texts;
    // When a description is absent, value_or falls back to the title, so only texts that really
    // exist are looked up.
    const auto addCommand = [&texts](const Command &command) {
        texts << command.title << command.description.value_or(command.title);
    };
    for (const Command &command : manager.commandsArray()) {
        addCommand(command);
        for (const Command &sub : command.subCommands.value_or(QList<Command>())) {
            addCommand(sub);
        }
    }
    for (const QueryCategory &category : manager.modifierCategoriesArray()) {
        texts << category.title << category.description.value_or(category.title);
        for (const Query &query : category.queries) {
            texts << query.title << query.description.value_or(query.title);
        }
    }
    for (const QString &text : texts) {
        EXPECT_TRUE(english.contains(text)) << text.toStdString();
    }
}
