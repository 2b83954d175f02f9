/*
 * Tests the catalogue value types. It checks how Command, QueryCategory and Query decode from JSON
 * objects, how malformed records are rejected, and how a record round-trips through toJson. It
 * also covers key-based equality and hashing, localized display titles, Command::filterPreferred,
 * and Command::loadTranslateLanguages reading commands.json through a ResourceReader. Some tests
 * set the global localization table and clear it again before they end.
 */
#include "core/catalogue/Command.h"
#include "core/catalogue/QueryCategory.h"
#include "core/i18n/Localization.h"
#include "core/i18n/StringsTable.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSet>

using namespace brevilox;

namespace {

// Text that does not parse yields an empty object.
QJsonObject object(const char *json) { return QJsonDocument::fromJson(json).object(); }

// Builds a minimal Command whose value is the same as its key.
Command command(const QString &key, const QString &title)
{
    Command c;
    c.key = key;
    c.value = key;
    c.title = title;
    return c;
}

// The lambda keeps its own copy of the document and serves it only for "commands.json". Every
// other name is treated as a missing resource.
ResourceReader readerOf(std::optional<QByteArray> commandsJson)
{
    return ResourceReader([commandsJson](const QString &name) -> std::optional<QByteArray> {
        return name == "commands.json" ? commandsJson : std::nullopt;
    });
}

} // namespace

// A null description reads as absent, the unknown "extra" field is ignored, and an empty emoji is
// accepted. A sub-command with no subCommands field gets none.
TEST(CommandTest, DecodesNestedCommandsAndOptionalFields)
{
    const auto decoded = Command::fromJson(object(R"({"key":"translate","value":"v","title":"Translate","emoji":"🌍",
        "description":null,"extra":1,"subCommands":[{"key":"german","value":"German","title":"German","emoji":""}]})"));
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->description);
    ASSERT_TRUE(decoded->subCommands);
    ASSERT_EQ(decoded->subCommands->size(), 1);
    EXPECT_EQ(decoded->subCommands->first().key, "german");
    EXPECT_FALSE(decoded->subCommands->first().subCommands);

    // Written back in the same shape and read again.
    const auto again = Command::fromJson(decoded->toJson());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->toJson(), decoded->toJson());
    EXPECT_FALSE(decoded->toJson().contains("description"));
}

// Each record breaks exactly one rule: a missing key, a null key, a missing emoji, a value of the
// wrong type, a mistyped description, a sub-command without an emoji, and subCommands given as an
// object. One bad sub-command is enough to reject its parent.
TEST(CommandTest, RecordsFailWholeOnAMissingNullOrMistypedField)
{
    const char *commands[] = {
        R"({"value":"v","title":"t","emoji":""})",
        R"({"key":null,"value":"v","title":"t","emoji":""})",
        R"({"key":"k","value":"v","title":"t"})",
        R"({"key":"k","value":1,"title":"t","emoji":""})",
        R"({"key":"k","value":"v","title":"t","emoji":"","description":5})",
        R"({"key":"k","value":"v","title":"t","emoji":"","subCommands":[{"key":"s","value":"v","title":"t"}]})",
        R"({"key":"k","value":"v","title":"t","emoji":"","subCommands":{}})",
    };
    for (const char *json : commands) {
        EXPECT_FALSE(Command::fromJson(object(json))) << json;
    }
    // Categories need a boolean isMultiQueryAllowed and a queries array. Each query needs an
    // emoji, and isMultiSubQueryAllowed must be a boolean when it is present.
    const char *categories[] = {
        R"({"key":"tone","value":"v","title":"t","emoji":"","queries":[]})",                           // no isMultiQueryAllowed
        R"({"key":"tone","isMultiQueryAllowed":"yes","value":"v","title":"t","emoji":"","queries":[]})",
        R"({"key":"tone","isMultiQueryAllowed":true,"value":"v","title":"t","emoji":""})",             // no queries
        R"({"key":"tone","isMultiQueryAllowed":true,"value":"v","title":"t","emoji":"","queries":[{"key":"a","value":"v","title":"t"}]})",
        R"({"key":"tone","isMultiQueryAllowed":true,"value":"v","title":"t","emoji":"","queries":[{"key":"a","value":"v","title":"t","emoji":"","isMultiSubQueryAllowed":1}]})",
    };
    for (const char *json : categories) {
        EXPECT_FALSE(QueryCategory::fromJson(object(json))) << json;
    }
}

// isMultiSubQueryAllowed defaults to false when absent. isCustom is never taken from the file,
// whatever it holds ("junk" does not cause a rejection), and it is written out as false.
TEST(CommandTest, OptionDefaultsAndKeyIdentity)
{
    const auto category = QueryCategory::fromJson(object(R"({"key":"tone","isMultiQueryAllowed":false,"value":"v",
        "title":"Tone","emoji":"","queries":[{"key":"a","value":"v","title":"t","emoji":"","isCustom":true},
        {"key":"b","value":"v","title":"t","emoji":"","isMultiSubQueryAllowed":true,"isCustom":"junk",
         "subQueries":[{"key":"c","value":"v","title":"t","emoji":""}]}]})"));
    ASSERT_TRUE(category);
    const Query &a = category->queries.at(0);
    EXPECT_FALSE(a.isMultiSubQueryAllowed);
    EXPECT_FALSE(a.isCustom); // never read from a file
    EXPECT_FALSE(a.subQueries);
    EXPECT_TRUE(category->queries.at(1).isMultiSubQueryAllowed);
    EXPECT_EQ(a.toJson().value("isCustom"), QJsonValue(false));

    // Equality and qHash depend only on the key. A copy with a different title and no queries
    // still compares equal, so the set keeps just one of them.
    QueryCategory other = *category;
    other.title = "Something else";
    other.queries.clear();
    EXPECT_EQ(other, *category);
    EXPECT_EQ(qHash(other), qHash(*category));
    EXPECT_EQ(QSet<QueryCategory>({other, *category}).size(), 1);
}

// displayTitle looks up the title in the active table and puts the emoji and a space in front when
// there is an emoji. A title missing from the table passes through unchanged.
TEST(CommandTest, DisplayTitles)
{
    setActiveLocalizationTable(std::make_shared<const StringsTable>(
        *StringsTable::parse("\"Rewrite\" = \"Umformulieren\"; \"Friendly\" = \"Freundlich\";")));
    Command rewrite = command("rewrite", "Rewrite");
    rewrite.emoji = "✍️";
    EXPECT_EQ(rewrite.displayTitle(), QStringLiteral("✍️ Umformulieren"));
    rewrite.emoji.clear();
    EXPECT_EQ(rewrite.displayTitle(), QStringLiteral("Umformulieren"));
    EXPECT_EQ(command("x", "Untranslated").displayTitle(), "Untranslated");

    // A custom query skips the lookup. Once isCustom is cleared, the same title is translated and
    // gets its emoji.
    Query custom = Query::custom("Friendly");
    EXPECT_EQ(custom.displayTitle(), "Friendly"); // the user's own words stay as typed
    custom.isCustom = false;
    custom.emoji = "😊";
    EXPECT_EQ(custom.displayTitle(), QStringLiteral("😊 Freundlich"));
    setActiveLocalizationTable(nullptr);
}

// No list, an empty list, or names that match nothing all return the full list. Otherwise names
// match a title or a key regardless of letter case, and the result follows the commands' own
// order.
TEST(CommandTest, FilterPreferred)
{
    const QList<Command> languages{command("english", "English"), command("german", "German"),
                                     command("french", "French")};
    const auto keys = [](const QList<Command> &list) {
        QStringList result;
        for (const auto &c : list) {
            result.append(c.key);
        }
        return result;
    };
    const QStringList all{"english", "german", "french"};
    EXPECT_EQ(keys(Command::filterPreferred(languages, std::nullopt)), all);
    EXPECT_EQ(keys(Command::filterPreferred(languages, QStringList())), all);
    EXPECT_EQ(keys(Command::filterPreferred(languages, QStringList{"Klingon"})), all);
    // Title or key, any letter case; the commands' order, not the names'.
    EXPECT_EQ(keys(Command::filterPreferred(languages, QStringList{"FRENCH", "english"})),
              QStringList({"english", "french"}));
}

// Returns the sub-commands of the "translate" command. A missing file, text that is not JSON, a
// record that fails to decode, a translate without sub-commands, and a key in another letter case
// all give an empty list.
TEST(CommandTest, LoadTranslateLanguages)
{
    EXPECT_EQ(Command::loadTranslateLanguages(readerOf(std::nullopt)).size(), 0);
    EXPECT_EQ(Command::loadTranslateLanguages(readerOf("not json")).size(), 0);
    EXPECT_EQ(Command::loadTranslateLanguages(readerOf(R"({"allCommands":[{"key":"translate"}]})")).size(), 0);
    EXPECT_EQ(Command::loadTranslateLanguages(
                  readerOf(R"({"allCommands":[{"key":"translate","value":"","title":"","emoji":""}]})"))
                  .size(),
              0);
    EXPECT_EQ(Command::loadTranslateLanguages(
                  readerOf(R"({"allCommands":[{"key":"Translate","value":"","title":"","emoji":"","subCommands":[
                  {"key":"a","value":"","title":"","emoji":""}]}]})"))
                  .size(),
              0);
    // Of the two translate entries, the two-item list of the first is returned, not the empty list
    // of the second.
    const auto found = Command::loadTranslateLanguages(readerOf(R"({"allCommands":[
        {"key":"translate","value":"","title":"","emoji":"","subCommands":[{"key":"a","value":"","title":"","emoji":""},
                                                                         {"key":"b","value":"","title":"","emoji":""}]},
        {"key":"translate","value":"","title":"","emoji":"","subCommands":[]}]})"));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(1).key, "b");
}
