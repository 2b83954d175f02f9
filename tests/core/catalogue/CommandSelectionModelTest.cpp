/*
 * Tests the selection model that sits on top of a PromptManager. Each fixture builds a temporary
 * settings file, a UserDefaultsManager on that file, a PromptManager reading the test catalogue,
 * and the model over that manager. Most tests call load() first, then drive the model through
 * selectCommand, toggleQuery, restoreSelection and pruneSubCommands. They check both the model's
 * own state and what PromptManager::loadSelection reads back from the store. To prove that a later
 * step saved again, a test removes the command key from the store and then checks anythingSaved.
 */
#include "core/catalogue/CommandSelectionModel.h"
#include "core/i18n/Localization.h"
#include "core/i18n/StringsTable.h"

#include "support/CatalogueFixture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QTemporaryDir>

using namespace brevilox;

namespace {

// Works on any iterable whose elements have either a first member (such as std::pair) or a key
// field. The requires-expression inside if constexpr is checked at compile time, so only the
// branch that fits the element type is instantiated.
QStringList keysOf(const auto &list)
{
    QStringList keys;
    for (const auto &element : list) {
        if constexpr (requires { element.first; }) {
            keys.append(element.first);
        } else {
            keys.append(element.key);
        }
    }
    return keys;
}

class CommandSelectionModelTest : public ::testing::Test {
protected:
    // QCoro::waitFor blocks until the load coroutine finishes, so the catalogue is ready before
    // the test's next statement runs.
    void load() { QCoro::waitFor(prompts.loadConfiguration()); }
    // Finds an option by key in the loaded category. If the key is missing, ADD_FAILURE marks the
    // test failed but lets it go on with a default Query, so one bad key does not hide later
    // expectations.
    Query query(const QString &category, const QString &key) const
    {
        for (const Query &q : prompts.modifierCategories().value(category).queries) {
            if (q.key == key) {
                return q;
            }
        }
        ADD_FAILURE() << "no option " << key.toStdString();
        return {};
    }
    PromptManager::SavedSelection saved() const { return prompts.loadSelection(); }
    // Looks only at the command key. Every save asserted in these tests writes that key, so its
    // presence shows that a save happened.
    bool anythingSaved() const { return store.contains(PromptManager::kSelectedCommand); }

    // Members are built in declaration order, and each one uses the one before it: the store needs
    // the directory path, the defaults need the store, the manager needs the defaults, and the
    // model needs the manager.
    QTemporaryDir dir;
    SettingsStore store{dir.path() + "/group.json"};
    UserDefaultsManager defaults{store};
    PromptManager prompts{defaults, test::catalogue::reader()};
    CommandSelectionModel model{prompts};
};

} // namespace

// Saving needs both a loaded catalogue and a selected command. Without a command, a toggle still
// changes the in-memory selection but writes nothing.
TEST_F(CommandSelectionModelTest, SavesNothingBeforeTheCatalogueLoadsOrWithoutACommand)
{
    Command command;
    command.key = "rewrite";
    model.setSelectedCommand(command);
    EXPECT_FALSE(anythingSaved()); // not loaded

    load();
    model.setSelectedCommand(std::nullopt);
    model.toggleQuery(query("tone", "casual"), "tone");
    EXPECT_TRUE(model.isQuerySelected("casual", "tone"));
    EXPECT_FALSE(anythingSaved()); // no command
}

// Removing the key and then assigning the unchanged modifiers brings the key back, which shows
// that no equality check skips the save.
TEST_F(CommandSelectionModelTest, EveryAssignmentSavesEvenAnEqualValue)
{
    load();
    model.selectCommand("translate", {"german"});
    model.toggleQuery(query("tone", "casual"), "tone");
    EXPECT_EQ(saved().commandKey, "translate");
    EXPECT_EQ(saved().subCommandKeys, QStringList({"german"}));
    EXPECT_EQ(saved().modifierKeys.value("tone"), QStringList({"casual"}));

    store.remove(PromptManager::kSelectedCommand);
    model.setSelectedModifiers(model.selectedModifiers());
    EXPECT_EQ(saved().commandKey, "translate");
}

// The saved keys are matched against the catalogue. Keys the catalogue lacks ("klingon", "gone")
// are dropped, and the survivors come back in catalogue order, not in the saved order.
TEST_F(CommandSelectionModelTest, RestoresTheSavedChoiceInCatalogueOrder)
{
    load();
    prompts.saveSelection("translate", QStringList{"french", "klingon", "german"},
                          {{"tone", {"casual", "gone", "professional"}}, {"format", {"gone"}}, {"mood", {"happy"}}});
    model.restoreSelection();
    ASSERT_TRUE(model.selectedCommand());
    EXPECT_EQ(model.selectedCommand()->key, "translate");
    ASSERT_TRUE(model.selectedSubCommands());
    EXPECT_EQ(model.selectedSubCommands()->commandKey, "translate");
    // Saved as french, german, but restored as german, french, which is the order the catalogue
    // lists them in.
    EXPECT_EQ(keysOf(model.selectedSubCommands()->subCommands), QStringList({"german", "french"}));
    EXPECT_EQ(keysOf(model.selectedModifiers().value("tone")), QStringList({"professional", "casual"}));
    // The format entry held only "gone", so once that is filtered out nothing is left and the
    // whole entry disappears.
    EXPECT_FALSE(model.selectedModifiers().contains("format")); // nothing of it remains
    EXPECT_FALSE(model.selectedModifiers().contains("mood"));   // unknown category
    // The store ends up holding what was restored.
    EXPECT_EQ(saved().subCommandKeys, QStringList({"german", "french"}));
    // Restoring writes back the filtered selection, so the stale keys are gone from the store as
    // well.
    const QMap<QString, QStringList> restored{{"tone", {"professional", "casual"}}};
    EXPECT_EQ(saved().modifierKeys, restored);
}

// A saved command key the catalogue lacks falls back to its first command. The saved sub-commands
// are discarded, but modifiers whose keys still exist are kept.
TEST_F(CommandSelectionModelTest, RestoreOfUnknownOrVanishedEntries)
{
    load();
    // An unknown command gives the first one, without sub-commands, but with the known options.
    prompts.saveSelection("vanished", QStringList{"german"}, {{"format", {"email"}}});
    model.restoreSelection();
    EXPECT_EQ(model.selectedCommand()->key, "grammar");
    EXPECT_FALSE(model.selectedSubCommands());
    EXPECT_EQ(keysOf(model.selectedModifiers().value("format")), QStringList({"email"}));

    // Sub-commands of which none remain leave the selection as it was.
    CommandSelectionModel fresh(prompts);
    prompts.saveSelection("translate", QStringList{"klingon"}, {});
    fresh.restoreSelection();
    EXPECT_EQ(fresh.selectedCommand()->key, "translate");
    EXPECT_FALSE(fresh.selectedSubCommands());
    EXPECT_TRUE(fresh.needsSubCommandSelection());

    // Nothing saved at all: the first command.
    store.remove(PromptManager::kSelectedCommand);
    CommandSelectionModel empty(prompts);
    empty.restoreSelection();
    EXPECT_EQ(empty.selectedCommand()->key, "grammar");
}

// Before load() is called, restore selects nothing even though a selection is saved.
TEST_F(CommandSelectionModelTest, RestoreNeedsALoadedCatalogueWithCommands)
{
    prompts.saveSelection("rewrite", std::nullopt, {});
    model.restoreSelection();
    EXPECT_FALSE(model.selectedCommand());

    // Serves an empty command list for commands.json and an empty category list for any other
    // name, so the load succeeds with nothing in it.
    PromptManager emptyCatalogue(defaults, ResourceReader([](const QString &name) -> std::optional<QByteArray> {
        return name == "commands.json" ? QByteArray(R"({"allCommands":[]})")
                                       : QByteArray(R"({"queryCategories":[]})");
    }));
    QCoro::waitFor(emptyCatalogue.loadConfiguration());
    CommandSelectionModel onEmpty(emptyCatalogue);
    onEmpty.restoreSelection();
    EXPECT_FALSE(onEmpty.selectedCommand());
}

// selectCommand ignores an unknown key and a command given sub-commands it does not have, leaving
// the previous selection in place. A plain selection drops the sub-commands but keeps the chosen
// modifiers.
TEST_F(CommandSelectionModelTest, SelectingCommands)
{
    load();
    model.selectCommand("translate", {"french", "klingon"});
    model.toggleQuery(query("tone", "casual"), "tone");
    // "klingon" matches no language, so only french is kept, and it becomes the current
    // sub-command.
    EXPECT_EQ(model.currentSubCommand()->key, "french");
    EXPECT_TRUE(model.isCommandSelected("translate"));

    model.selectCommand("nope");
    EXPECT_TRUE(model.isCommandSelected("translate"));

    // A plain selection clears the language and keeps the options.
    model.selectCommand("rewrite");
    EXPECT_TRUE(model.isCommandSelected("rewrite"));
    EXPECT_FALSE(model.selectedSubCommands());
    EXPECT_TRUE(model.hasSelection("tone"));

    // A command without sub-commands cannot be selected with them.
    model.selectCommand("grammar", {"german"});
    EXPECT_TRUE(model.isCommandSelected("rewrite"));

    // Keys that match none: the command with an empty list, still asking for a sub-command.
    model.selectCommand("translate", {"klingon"});
    ASSERT_TRUE(model.selectedSubCommands());
    EXPECT_TRUE(model.selectedSubCommands()->subCommands.isEmpty());
    EXPECT_FALSE(model.currentSubCommand());
    EXPECT_TRUE(model.needsSubCommandSelection());
    // The empty list is saved as an empty list, not as an absent value.
    EXPECT_EQ(saved().subCommandKeys, QStringList());

    // availableCommands lists the same keys, in the same order, as the manager's command array.
    EXPECT_EQ(keysOf(model.availableCommands()), keysOf(prompts.commandsArray()));
}

// Returns true only when the selected command offers a non-empty list of sub-commands and none is
// chosen. "expand" has an empty list, "rewrite" has none, and a command missing from the catalogue
// never asks.
TEST_F(CommandSelectionModelTest, NeedsSubCommandSelection)
{
    load();
    EXPECT_FALSE(model.needsSubCommandSelection()); // nothing selected
    model.selectCommand("translate");
    EXPECT_TRUE(model.needsSubCommandSelection());
    model.selectCommand("translate", {"german"});
    EXPECT_FALSE(model.needsSubCommandSelection());
    model.selectCommand("expand"); // sub-commands present but empty
    EXPECT_FALSE(model.needsSubCommandSelection());
    model.selectCommand("rewrite"); // none
    EXPECT_FALSE(model.needsSubCommandSelection());
    Command unknown;
    unknown.key = "unknown";
    model.setSelectedCommand(unknown);
    EXPECT_FALSE(model.needsSubCommandSelection());
}

// For shorten with sub-commands chosen, the title is those sub-commands' titles joined in
// catalogue order, half before third. For translate with a language chosen, the title stays the
// command's own. A selection made for another command does not affect shorten's title.
TEST_F(CommandSelectionModelTest, DisplayTitles)
{
    load();
    const Command shorten = prompts.commands().value("shorten");
    const Command translate = prompts.commands().value("translate");
    EXPECT_EQ(model.displayTitle(shorten), "Shorten");
    model.selectCommand("shorten", {"third", "half"});
    EXPECT_EQ(model.displayTitle(shorten), QStringLiteral("Half⅓ Third")); // run together, no separator
    model.selectCommand("translate", {"german"});
    EXPECT_EQ(model.displayTitle(translate), QStringLiteral("🌍 Translate"));
    EXPECT_EQ(model.displayTitle(shorten), "Shorten"); // chosen for another command
}

// The first prune finds every language still offered and neither assigns nor saves. The
// preferences then narrow translate to english and german, so french is dropped and the result is
// saved. Once no chosen language is left, the sub-command selection is cleared.
TEST_F(CommandSelectionModelTest, PruneDropsLanguagesTheCatalogueNoLongerOffers)
{
    load();
    model.selectCommand("translate", {"french", "german"});

    store.remove(PromptManager::kSelectedCommand);
    model.pruneSubCommands(); // all still offered: no assignment, no save
    EXPECT_FALSE(anythingSaved());

    defaults.setStylePreferences(StylePreferences::fromJsonText(R"({"translate":["german","english"]})"));
    prompts.refreshStylePreferencesIfNeeded();
    model.pruneSubCommands();
    EXPECT_EQ(keysOf(model.selectedSubCommands()->subCommands), QStringList({"german"}));
    EXPECT_EQ(saved().subCommandKeys, QStringList({"german"}));

    defaults.setStylePreferences(StylePreferences::fromJsonText(R"({"translate":["english"]})"));
    prompts.refreshStylePreferencesIfNeeded();
    model.pruneSubCommands();
    EXPECT_FALSE(model.selectedSubCommands());
}

// tone allows several choices and format allows one; the test exercises both rules.
TEST_F(CommandSelectionModelTest, TogglingOptions)
{
    load();
    model.selectCommand("rewrite");

    // Multi-choice: add in click order; twice leaves an empty entry that is still saved.
    model.toggleQuery(query("tone", "casual"), "tone");
    model.toggleQuery(query("tone", "professional"), "tone");
    EXPECT_EQ(keysOf(model.selectedModifiers().value("tone")), QStringList({"casual", "professional"}));
    model.toggleQuery(query("tone", "casual"), "tone");
    model.toggleQuery(query("tone", "professional"), "tone");
    EXPECT_TRUE(model.selectedModifiers().contains("tone"));
    EXPECT_FALSE(model.hasSelection("tone"));
    // With the tone list empty, the summary falls back to the category's display title.
    EXPECT_EQ(model.modifierSummary(prompts.modifierCategories().value("tone")), QStringLiteral("🎭 Tone"));
    // The default of "missing" would show up if the key were absent, so an empty result proves the
    // empty list itself was stored.
    EXPECT_EQ(saved().modifierKeys.value("tone", {"missing"}), QStringList());

    // Single choice: the second replaces the first; toggling the chosen one removes it.
    model.toggleQuery(query("format", "email"), "format");
    model.toggleQuery(query("format", "bullets"), "format");
    EXPECT_EQ(keysOf(model.selectedModifiers().value("format")), QStringList({"bullets"}));
    model.toggleQuery(query("format", "bullets"), "format");
    EXPECT_FALSE(model.hasSelection("format"));

    // Unknown category: nothing changes and nothing is saved.
    store.remove(PromptManager::kSelectedCommand);
    // The option belongs to format, but the category named is "mood", which the catalogue lacks,
    // so the call changes nothing.
    model.toggleQuery(query("format", "email"), "mood");
    EXPECT_FALSE(model.selectedModifiers().contains("mood"));
    EXPECT_FALSE(anythingSaved());
}

// modifiersForRequest keys each entry by the catalogue's category object and drops both empty
// lists (format) and unknown categories (mood), so only tone remains.
TEST_F(CommandSelectionModelTest, RequestModifiersAndSummaries)
{
    load();
    model.selectCommand("reply");
    model.toggleQuery(query("tone", "friendly"), "tone");
    model.toggleQuery(query("tone", "casual"), "tone");
    QMap<QString, QList<Query>> modifiers = model.selectedModifiers();
    modifiers.insert("format", {});
    modifiers.insert("mood", {query("tone", "casual")});
    model.setSelectedModifiers(modifiers);

    const auto request = model.modifiersForRequest();
    ASSERT_EQ(request.size(), 1);
    EXPECT_EQ(request.firstKey().title, "Tone"); // the catalogue's category
    // The options keep the order they were clicked in: friendly, then casual.
    EXPECT_EQ(keysOf(request.first()), QStringList({"friendly", "casual"}));

    // The summary joins each chosen option's localized title with ", ". Titles missing from the
    // table stay as they are.
    setActiveLocalizationTable(
        std::make_shared<const StringsTable>(*StringsTable::parse("\"Friendly\" = \"Freundlich\";")));
    EXPECT_EQ(model.modifierSummary(prompts.modifierCategories().value("tone")), QStringLiteral("Freundlich, Casual"));
    // Resetting the table afterwards keeps the translation from leaking into other tests.
    setActiveLocalizationTable(nullptr);
    EXPECT_EQ(model.modifierSummary(prompts.modifierCategories().value("recipient")), QStringLiteral("Recipient"));
}

// With no command selected, three categories are offered. reply adds stance at the front, and
// translate and grammar offer no categories at all.
TEST_F(CommandSelectionModelTest, CategoriesOfferedPerCommand)
{
    load();
    EXPECT_EQ(keysOf(model.availableModifierCategories()), QStringList({"tone", "format", "recipient"}));
    model.selectCommand("reply");
    EXPECT_EQ(keysOf(model.availableModifierCategories()), QStringList({"stance", "tone", "format", "recipient"}));
    model.selectCommand("rewrite");
    EXPECT_EQ(keysOf(model.availableModifierCategories()), QStringList({"tone", "format", "recipient"}));
    for (const char *key : {"translate", "grammar"}) {
        model.selectCommand(key);
        EXPECT_TRUE(model.availableModifierCategories().isEmpty()) << key;
    }
}
