/*
 * Tests for how the global shortcut is kept and shown. ShortcutStore turns a shortcut into JSON
 * bytes under one key of a SettingsStore and reads it back. It also converts between stored key
 * codes and modifier bits and Qt keys and modifiers. ShortcutFormatter builds the symbol display
 * and the spelled-out text. Loading falls back to the default when nothing is stored or the value
 * cannot be read, and it leaves the stored bytes untouched; saving the default removes the key.
 */
#include "shell/settings/ShortcutFormatter.h"
#include "shell/settings/ShortcutStore.h"

#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace brevilox {
namespace {

using Shortcut = HotkeyManager::Shortcut;

// Each test gets a fresh temporary directory, so nothing stored leaks from one test into the next.
class ShortcutStoreTest : public ::testing::Test {
protected:
    // Declared before `store` because the store's initializer calls `dir.filePath`, and members
    // are built in declaration order.
    QTemporaryDir dir;
    SettingsStore store{dir.filePath("standard.json")};
};

TEST_F(ShortcutStoreTest, NothingStoredLoadsControlOptionM)
{
    // With an empty store, load returns the default: Ctrl+Alt+M, stored as key code 46 with
    // modifier bits 6144 (0x1800).
    const Shortcut loaded = ShortcutStore::load(store);
    EXPECT_EQ(loaded.key, Qt::Key_M);
    EXPECT_EQ(loaded.modifiers, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(loaded.display, QStringLiteral("⌃⌥M"));
}

TEST_F(ShortcutStoreTest, UnreadableValuesLoadTheDefaultAndStayStored)
{
    // Each entry breaks one rule: not JSON, no display, a negative code, a code given as a string,
    // a code of 4294967296 (2^32, past 32 bits), and an array in place of an object.
    const QList<QByteArray> unreadable = {
        "not json",
        R"({"keyCode":46,"modifiers":6144})",
        R"({"keyCode":-1,"modifiers":6144,"display":"x"})",
        R"({"keyCode":"46","modifiers":6144,"display":"x"})",
        R"({"keyCode":4294967296,"modifiers":6144,"display":"x"})",
        R"([46, 6144, "x"])",
    };
    for (const QByteArray &data : unreadable) {
        store.setData(ShortcutStore::kKey, data);
        EXPECT_EQ(ShortcutStore::load(store), ShortcutStore::defaultShortcut()) << data.constData();
        // A failed load neither rewrites nor deletes what was stored.
        EXPECT_EQ(store.dataValue(ShortcutStore::kKey), data);
    }
    // A value that is not byte data at all.
    store.setString(ShortcutStore::kKey, R"({"keyCode":49,"modifiers":2304,"display":"⌥⌘Space"})");
    // The JSON here is valid, but it is stored as a string rather than byte data, so load does not
    // read it.
    EXPECT_EQ(ShortcutStore::load(store), ShortcutStore::defaultShortcut());
}

TEST_F(ShortcutStoreTest, SavesOtherShortcutsAsOrderedJsonAndRemovesTheDefault)
{
    // 2304 in the expected JSON is 0x0900, Alt (0x0800) plus Meta (0x0100); 49 is the Space code
    // from the table below.
    const Shortcut space{Qt::Key_Space, Qt::AltModifier | Qt::MetaModifier, QStringLiteral("⌥⌘Space")};
    ShortcutStore::save(space, store);
    const QByteArray data = store.dataValue(ShortcutStore::kKey).value_or(QByteArray());
    EXPECT_EQ(data, QByteArray(R"({"keyCode":49,"modifiers":2304,"display":"⌥⌘Space"})"));
    EXPECT_EQ(ShortcutStore::load(store), space);

    // Same chord, other display: not the default, so it is stored.
    const Shortcut lowerM{Qt::Key_M, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("⌃⌥m")};
    // Equality with the default also compares the display, so a lowercase "m" counts as a custom
    // shortcut and is written.
    ShortcutStore::save(lowerM, store);
    EXPECT_EQ(ShortcutStore::load(store), lowerM);

    ShortcutStore::save(ShortcutStore::defaultShortcut(), store);
    // Saving the default clears the key instead of storing it.
    EXPECT_FALSE(store.contains(ShortcutStore::kKey));
    EXPECT_EQ(ShortcutStore::load(store), ShortcutStore::defaultShortcut());
}

TEST(ShortcutJsonTest, JsonKeepsTheKeyOrderAndRoundTrips)
{
    EXPECT_EQ(ShortcutStore::toJson(Shortcut::defaultShortcut()),
              QByteArray(R"({"keyCode":46,"modifiers":6144,"display":"⌃⌥M"})"));
    // The quotes, backslash and slash in the display exercise JSON escaping; 768 is 0x0300, Shift
    // (0x0200) plus Meta (0x0100).
    const Shortcut odd{Qt::Key_F12, Qt::ShiftModifier | Qt::MetaModifier, QStringLiteral("⇧⌘ \"quoted\" \\ /")};
    EXPECT_TRUE(ShortcutStore::toJson(odd).startsWith(R"({"keyCode":111,"modifiers":768,"display":)"));
    EXPECT_EQ(QJsonDocument::fromJson(ShortcutStore::toJson(odd)).object().value(QStringLiteral("display")).toString(),
              odd.display);
    // Next, code 4294967295 has no Qt key and reads as Key_unknown. Modifiers 7937 (0x1F01) keep
    // only the four modifier bits, 0x1B00, and drop 0x0400 and 0x0001.
    EXPECT_EQ(ShortcutStore::fromJson(ShortcutStore::toJson(odd)), odd);
    // A key or bits outside the stored vocabulary: an unknown key, the four modifiers only.
    EXPECT_EQ(ShortcutStore::fromJson(R"({"keyCode":4294967295,"modifiers":7937,"display":"?"})"),
              (Shortcut{Qt::Key_unknown, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier,
                        QStringLiteral("?")}));
    // Key_Print has no stored code of its own; it is written as 65535, the same number keyName
    // shows for Key_unknown.
    EXPECT_EQ(ShortcutStore::toJson(Shortcut{Qt::Key_Print, {}, QStringLiteral("#65535")}),
              QByteArray(R"({"keyCode":65535,"modifiers":0,"display":"#65535"})"));
}

TEST(ShortcutJsonTest, StoredKeyCodesAreQtKeys)
{
    // Every pair is checked both ways: code to key and key back to the same code.
    const std::pair<quint32, Qt::Key> cases[] = {
        {0, Qt::Key_A},       {8, Qt::Key_C},       {9, Qt::Key_V},         {46, Qt::Key_M},
        {23, Qt::Key_5},      {36, Qt::Key_Return}, {49, Qt::Key_Space},    {50, Qt::Key_QuoteLeft},
        {51, Qt::Key_Backspace}, {53, Qt::Key_Escape}, {117, Qt::Key_Delete}, {122, Qt::Key_F1},
        {111, Qt::Key_F12},   {115, Qt::Key_Home},  {116, Qt::Key_PageUp},  {123, Qt::Key_Left},
        {126, Qt::Key_Up},    {55, Qt::Key_Super_L}, {59, Qt::Key_Control},
    };
    for (const auto &[code, key] : cases) {
        EXPECT_EQ(ShortcutStore::keyForKeyCode(code), key) << code;
        EXPECT_EQ(ShortcutStore::keyCodeForKey(key), code) << code;
    }
    // The right-hand twins read as the one Qt key and are written back as the left one.
    EXPECT_EQ(ShortcutStore::keyForKeyCode(62), Qt::Key_Control);
    // Code 10 maps to no key, so reading gives Key_unknown.
    EXPECT_EQ(ShortcutStore::keyForKeyCode(10), Qt::Key_unknown);
    EXPECT_EQ(ShortcutStore::keyCodeForKey(Qt::Key_unknown), ShortcutStore::kUnknownKeyCode);
    EXPECT_EQ(ShortcutStore::bitsForModifiers(Qt::ControlModifier | Qt::AltModifier), 0x1800u);
    // Keypad has no stored bit, so it drops out and only Shift and Meta remain.
    EXPECT_EQ(ShortcutStore::bitsForModifiers(Qt::ShiftModifier | Qt::MetaModifier | Qt::KeypadModifier), 0x0300u);
    EXPECT_EQ(ShortcutStore::modifiersForBits(0x1000), Qt::ControlModifier); // control is Ctrl alone
    EXPECT_EQ(ShortcutStore::modifiersForBits(0x0100), Qt::MetaModifier);   // command is Super
}

TEST(ShortcutJsonTest, DecodingIsStrict)
{
    // Whitespace between tokens is accepted on reading.
    EXPECT_EQ(ShortcutStore::fromJson(R"({"keyCode": 46, "modifiers": 6144, "display": "⌃⌥M"})"),
              Shortcut::defaultShortcut());
    // On reading, key order does not matter and extra keys are ignored, unlike toJson, which
    // writes keyCode, modifiers and display in that fixed order.
    EXPECT_EQ(ShortcutStore::fromJson(R"({"display": "⌃⌥M", "extra": true, "modifiers": 6144, "keyCode": 46})"),
              Shortcut::defaultShortcut());

    // Each case fails exactly one check: a missing field, a null, string or boolean code, a
    // negative, fractional or 2^32 code, a non-string or null display, an array, truncated JSON,
    // or empty input.
    const char *failures[] = {
        R"({"keyCode": 46, "modifiers": 6144})",
        R"({"keyCode": 46, "display": "⌃⌥M"})",
        R"({"keyCode": null, "modifiers": 6144, "display": "⌃⌥M"})",
        R"({"keyCode": "46", "modifiers": 6144, "display": "⌃⌥M"})",
        R"({"keyCode": true, "modifiers": 6144, "display": "⌃⌥M"})",
        R"({"keyCode": -1, "modifiers": 6144, "display": "⌃⌥M"})",
        R"({"keyCode": 46.5, "modifiers": 6144, "display": "⌃⌥M"})",
        R"({"keyCode": 4294967296, "modifiers": 6144, "display": "⌃⌥M"})",
        R"({"keyCode": 46, "modifiers": 6144, "display": 7})",
        R"({"keyCode": 46, "modifiers": 6144, "display": null})",
        R"([46, 6144, "⌃⌥M"])",
        R"({"keyCode": 46,)",
        "",
    };
    for (const char *json : failures) {
        SCOPED_TRACE(json);
        // fromJson's result tests false when decoding fails; no partial shortcut comes back.
        EXPECT_FALSE(ShortcutStore::fromJson(QByteArray(json)));
    }
}

TEST(ShortcutFormatterTest, ModifierBitsComeStraightFromTheKeysHeld)
{
    // Only Ctrl, Alt, Shift and Meta pass through; Keypad and GroupSwitch are dropped, so holding
    // only those gives NoModifier.
    EXPECT_EQ(ShortcutFormatter::shortcutModifiers(Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier),
              Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(ShortcutFormatter::shortcutModifiers(Qt::ShiftModifier | Qt::MetaModifier),
              Qt::ShiftModifier | Qt::MetaModifier);
    EXPECT_EQ(ShortcutFormatter::shortcutModifiers(Qt::KeypadModifier | Qt::GroupSwitchModifier), Qt::NoModifier);
}

TEST(ShortcutFormatterTest, SymbolsInFixedOrderAndKeyNames)
{
    // Symbols always come out as ⌃⌥⇧⌘, whatever order the flags are combined in.
    EXPECT_EQ(ShortcutFormatter::modifierSymbols(Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier |
                                                 Qt::ControlModifier),
              QStringLiteral("⌃⌥⇧⌘"));
    EXPECT_EQ(ShortcutFormatter::modifierSymbols(Qt::ShiftModifier | Qt::MetaModifier), QStringLiteral("⇧⌘"));
    EXPECT_EQ(ShortcutFormatter::modifierSymbols(Qt::NoModifier), QString());
    EXPECT_EQ(ShortcutFormatter::modifierSymbols(Qt::KeypadModifier | Qt::ControlModifier), QStringLiteral("⌃"));

    struct Case {
        Qt::Key key;
        std::optional<QString> characters;
        QString name;
    };
    // A named key such as Space, Return or F12 keeps its name. Otherwise the characters are
    // upper-cased, so "ß" becomes "SS". Blank characters fall back to "#" plus the stored code: 0
    // for A, 50 for QuoteLeft.
    const QList<Case> cases = {
        {Qt::Key_Space, QStringLiteral(" "), QStringLiteral("Space")},
        {Qt::Key_Return, QStringLiteral("\r"), QStringLiteral("↩")},
        {Qt::Key_F12, std::nullopt, QStringLiteral("F12")},
        {Qt::Key_A, QStringLiteral("a"), QStringLiteral("A")},
        {Qt::Key_A, QStringLiteral("ß"), QStringLiteral("SS")},
        {Qt::Key_A, QStringLiteral("  "), QStringLiteral("#0")}, // the stored code
        {Qt::Key_QuoteLeft, std::nullopt, QStringLiteral("#50")},
        {Qt::Key_unknown, std::nullopt, QStringLiteral("#65535")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ShortcutFormatter::keyName(c.key, c.characters), c.name) << c.key;
    }
    // The name table holds exactly 26 entries.
    EXPECT_EQ(ShortcutFormatter::keyNames().size(), 26);
    EXPECT_TRUE(ShortcutFormatter::modifierOnlyKeys().contains(Qt::Key_Control));
    EXPECT_TRUE(ShortcutFormatter::modifierOnlyKeys().contains(Qt::Key_Super_L));
    EXPECT_FALSE(ShortcutFormatter::modifierOnlyKeys().contains(Qt::Key_M));
    EXPECT_EQ(ShortcutFormatter::display(Qt::AltModifier | Qt::MetaModifier, Qt::Key_Space, QStringLiteral(" ")),
              QStringLiteral("⌥⌘Space"));
}

TEST(ShortcutFormatterTest, ReadableTextSpellsTheModifiersOut)
{
    // Each symbol becomes a word joined with "+"; text that has no symbols, such as "#50", passes
    // through unchanged.
    EXPECT_EQ(ShortcutFormatter::readableText(QStringLiteral("⌃⌥M")), QStringLiteral("Ctrl+Alt+M"));
    EXPECT_EQ(ShortcutFormatter::readableText(QStringLiteral("⌥⌘Space")), QStringLiteral("Alt+Super+Space"));
    EXPECT_EQ(ShortcutFormatter::readableText(QStringLiteral("⇧F5")), QStringLiteral("Shift+F5"));
    EXPECT_EQ(ShortcutFormatter::readableText(QStringLiteral("#50")), QStringLiteral("#50"));
    EXPECT_EQ(ShortcutFormatter::readableText(QStringLiteral("⌃")), QStringLiteral("Ctrl"));

    // In the words of Qt's own texts' language, as the desktop's shortcuts read.
    QTranslator german;
    // The words come from Qt's own qtbase translations; if the German file is not installed, this
    // check is skipped.
    if (german.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&german);
        EXPECT_EQ(ShortcutFormatter::readableText(QStringLiteral("⌃⌥⇧⌘M")), QStringLiteral("Strg+Alt+Umschalt+Super+M"));
        // The translator is removed again so that later tests read English words.
        QCoreApplication::removeTranslator(&german);
    }
}

} // namespace
} // namespace brevilox
