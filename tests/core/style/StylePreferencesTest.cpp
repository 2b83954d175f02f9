/*
 * Tests JSON encoding for StylePreferences and its storage through UserDefaultsManager. A
 * ModifierOption encodes as a bare string or as an object with a name and an optional description.
 * Absent fields, null fields and empty lists are kept apart through a round trip. The stored form
 * is compact JSON with a stamp renewed on every write. Unreadable stored text reads as absent, and
 * a value that fails to encode is logged and leaves both the stored text and the stamp untouched.
 */
#include "support/LogCapture.h"
#include "core/style/StylePreferences.h"
#include "core/store/UserDefaultsManager.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace brevilox;

namespace {

// Invalid or non-object text gives an empty object here, which is why the cases for non-JSON text
// go through fromJsonText instead.
QJsonValue json(const char *text) { return QJsonDocument::fromJson(text).object(); }

} // namespace

TEST(StylePreferencesTest, ModifierOptionHasTwoForms)
{
    const ModifierOption bare{"Friendly", std::nullopt};
    const ModifierOption described{"Pirate", "Arr, matey"};
    EXPECT_EQ(bare.toJson(), QJsonValue("Friendly"));
    EXPECT_EQ(described.toJson(), QJsonValue(QJsonObject{{"name", "Pirate"}, {"description", "Arr, matey"}}));
    EXPECT_EQ(ModifierOption::fromJson(bare.toJson()), bare);
    EXPECT_EQ(ModifierOption::fromJson(described.toJson()), described);
    // An explicit null description decodes the same as one left out.
    EXPECT_EQ(ModifierOption::fromJson(QJsonObject{{"name", "A"}, {"description", QJsonValue::Null}}),
              (ModifierOption{"A", std::nullopt}));
    // Rejected in turn: a number, no name, a non-string name, a non-string description and null.
    for (const QJsonValue &bad : {QJsonValue(3), QJsonValue(QJsonObject{{"description", "x"}}),
                                  QJsonValue(QJsonObject{{"name", 1}}), QJsonValue(QJsonObject{{"name", "A"}, {"description", 2}}),
                                  QJsonValue(QJsonValue::Null)}) {
        EXPECT_FALSE(ModifierOption::fromJson(bad));
    }
    // Absent and empty descriptions differ, in equality and in hashing.
    EXPECT_NE(bare, (ModifierOption{"Friendly", QString()}));
    // Hashes differ where equality does, so the two forms stay apart in hashed sets.
    EXPECT_NE(qHash(bare), qHash(ModifierOption{"Friendly", QString()}));
}

TEST(StylePreferencesTest, DecodesOptionalFieldsStrictly)
{
    // A null "format" decodes as absent, an empty "recipient" as an empty list, and the unknown
    // key is ignored.
    const auto full = StylePreferences::fromJson(
        json(R"({"gender":"f","tone":["casual",{"name":"Pirate","description":"d"}],"format":null,
                 "recipient":[],"translate":["German"],"unknown":true})"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->gender, "f");
    EXPECT_EQ(full->tone, (QList<ModifierOption>{{"casual", std::nullopt}, {"Pirate", "d"}}));
    EXPECT_FALSE(full->format);
    EXPECT_EQ(full->recipient, QList<ModifierOption>());
    EXPECT_EQ(full->translate, QStringList({"German"}));
    // Absent and empty lists stay apart through a round trip.
    EXPECT_EQ(StylePreferences::fromJson(full->toJson()), full);
    // Absent fields are left out of the output rather than written as null.
    EXPECT_FALSE(full->toJson().contains("format"));
    EXPECT_EQ(StylePreferences().toJson(), QJsonObject());

    // A single field of the wrong type, or a bare string where a list belongs, fails the whole
    // decode.
    for (const char *bad : {R"({"gender":1})", R"({"tone":"casual"})", R"({"tone":[1]})", R"({"translate":[1]})",
                            R"({"translate":"German"})"}) {
        EXPECT_FALSE(StylePreferences::fromJson(json(bad))) << bad;
    }
    EXPECT_FALSE(StylePreferences::fromJsonText("not json"));
    // "[]" is valid JSON but not an object, so it is refused too.
    EXPECT_FALSE(StylePreferences::fromJsonText("[]"));
}

class StoredStylePreferencesTest : public ::testing::Test {
protected:
    std::optional<QString> stamp() const { return store.stringValue(UserDefaultsManager::kStylePreferencesStamp); }

    QTemporaryDir dir;
    SettingsStore store{dir.path() + "/group.json"};
    UserDefaultsManager defaults{store};
};

TEST_F(StoredStylePreferencesTest, StoresCompactJsonWithAFreshStampOnEveryWrite)
{
    StylePreferences preferences;
    preferences.tone = QList<ModifierOption>{{"casual", std::nullopt}, {"Pirate", "d"}};
    defaults.setStylePreferences(preferences);
    const auto first = stamp();
    ASSERT_TRUE(first);
    EXPECT_EQ(defaults.stylePreferences(), preferences);
    // Compact output has no spaces, and object keys come out sorted, so "description" precedes
    // "name".
    EXPECT_EQ(store.stringValue(UserDefaultsManager::kStylePreferences),
              R"({"tone":["casual",{"description":"d","name":"Pirate"}]})");

    defaults.setStylePreferences(preferences);
    EXPECT_NE(stamp(), first); // the same value again is still a write

    const auto beforeRemoval = stamp();
    defaults.setStylePreferences(std::nullopt);
    EXPECT_FALSE(store.contains(UserDefaultsManager::kStylePreferences));
    EXPECT_NE(stamp(), beforeRemoval);
    EXPECT_FALSE(defaults.stylePreferences());
}

TEST_F(StoredStylePreferencesTest, UnreadableStoredTextReadsAsAbsent)
{
    // Malformed text, a wrongly typed field and a non-object value all read as no preferences.
    for (const char *text : {"{oops", R"({"tone":"casual"})", "42"}) {
        store.setString(UserDefaultsManager::kStylePreferences, text);
        EXPECT_FALSE(defaults.stylePreferences()) << text;
    }
    // A null field is not a fault: the preferences exist, with that field absent.
    store.setString(UserDefaultsManager::kStylePreferences, R"({"tone":null})");
    ASSERT_TRUE(defaults.stylePreferences());
    EXPECT_FALSE(defaults.stylePreferences()->tone);
}

TEST_F(StoredStylePreferencesTest, TextThatCannotBeEncodedChangesNothing)
{
    StylePreferences good;
    good.translate = QStringList{"German"};
    defaults.setStylePreferences(good);
    const auto before = stamp();

    StylePreferences broken;
    broken.tone = QList<ModifierOption>{{QString(QChar(0xD800)), std::nullopt}}; // a lone surrogate
    std::string output;
    {
        // The capture closes before the checks, so the logged text is complete.
        test::LogCapture log;
        defaults.setStylePreferences(broken);
        output = log.text();
    }
    // rfind at position 0 tests that the log begins with this prefix.
    EXPECT_EQ(output.rfind("⚠️ UserDefaultsManager: failed to encode stylePreferences (", 0), 0u) << output;
    EXPECT_NE(output.find("); keeping previous cached value\n"), std::string::npos) << output;
    // The earlier value and stamp survive the failed write.
    EXPECT_EQ(defaults.stylePreferences(), good);
    EXPECT_EQ(stamp(), before);
}
