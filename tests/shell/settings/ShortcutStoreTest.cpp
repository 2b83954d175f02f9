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

class ShortcutStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SettingsStore store{dir.filePath("standard.json")};
};

TEST_F(ShortcutStoreTest, NothingStoredLoadsControlOptionM)
{
    const Shortcut loaded = ShortcutStore::load(store);
    EXPECT_EQ(loaded.keyCode, 46u);
    EXPECT_EQ(loaded.modifiers, 0x1800u);
    EXPECT_EQ(loaded.display, QStringLiteral("⌃⌥M"));
}

TEST_F(ShortcutStoreTest, UnreadableValuesLoadTheDefaultAndStayStored)
{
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
        EXPECT_EQ(store.dataValue(ShortcutStore::kKey), data);
    }
    // A value that is not byte data at all.
    store.setString(ShortcutStore::kKey, R"({"keyCode":49,"modifiers":2304,"display":"⌥⌘Space"})");
    EXPECT_EQ(ShortcutStore::load(store), ShortcutStore::defaultShortcut());
}

TEST_F(ShortcutStoreTest, SavesOtherShortcutsAsOrderedJsonAndRemovesTheDefault)
{
    const Shortcut space{49, 0x0900, QStringLiteral("⌥⌘Space")};
    ShortcutStore::save(space, store);
    const QByteArray data = store.dataValue(ShortcutStore::kKey).value_or(QByteArray());
    EXPECT_EQ(data, QByteArray(R"({"keyCode":49,"modifiers":2304,"display":"⌥⌘Space"})"));
    EXPECT_EQ(ShortcutStore::load(store), space);

    // Same chord, other display: not the default, so it is stored.
    const Shortcut lowerM{46, 0x1800, QStringLiteral("⌃⌥m")};
    ShortcutStore::save(lowerM, store);
    EXPECT_EQ(ShortcutStore::load(store), lowerM);

    ShortcutStore::save(ShortcutStore::defaultShortcut(), store);
    EXPECT_FALSE(store.contains(ShortcutStore::kKey));
    EXPECT_EQ(ShortcutStore::load(store), ShortcutStore::defaultShortcut());
}

TEST(ShortcutFormatterTest, ModifierBitsComeStraightFromTheKeysHeld)
{
    EXPECT_EQ(ShortcutFormatter::shortcutModifiers(Qt::ControlModifier | Qt::AltModifier), 0x1800u);
    EXPECT_EQ(ShortcutFormatter::shortcutModifiers(Qt::ShiftModifier | Qt::MetaModifier), 0x0300u);
    // Ctrl alone is control only, never control plus command.
    EXPECT_EQ(ShortcutFormatter::shortcutModifiers(Qt::ControlModifier), 0x1000u);
    EXPECT_EQ(ShortcutFormatter::shortcutModifiers(Qt::KeypadModifier | Qt::GroupSwitchModifier), 0u);
}

TEST(ShortcutFormatterTest, SymbolsInFixedOrderAndKeyNames)
{
    EXPECT_EQ(ShortcutFormatter::modifierSymbols(0x1B00), QStringLiteral("⌃⌥⇧⌘"));
    EXPECT_EQ(ShortcutFormatter::modifierSymbols(0x0300), QStringLiteral("⇧⌘"));
    EXPECT_EQ(ShortcutFormatter::modifierSymbols(0), QString());
    EXPECT_EQ(ShortcutFormatter::modifierSymbols(0x0001 | 0x1000), QStringLiteral("⌃"));

    struct Case {
        quint16 keyCode;
        std::optional<QString> characters;
        QString name;
    };
    const QList<Case> cases = {
        {49, QStringLiteral(" "), QStringLiteral("Space")},
        {36, QStringLiteral("\r"), QStringLiteral("↩")},
        {111, std::nullopt, QStringLiteral("F12")},
        {0, QStringLiteral("a"), QStringLiteral("A")},
        {0, QStringLiteral("ß"), QStringLiteral("SS")},
        {0, QStringLiteral("  "), QStringLiteral("#0")},
        {50, std::nullopt, QStringLiteral("#50")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ShortcutFormatter::keyName(c.keyCode, c.characters), c.name) << c.keyCode;
    }
    EXPECT_EQ(ShortcutFormatter::keyNames().size(), 26);
    EXPECT_EQ(ShortcutFormatter::modifierOnlyKeyCodes().size(), 10);
    EXPECT_TRUE(ShortcutFormatter::modifierOnlyKeyCodes().contains(63));
    EXPECT_FALSE(ShortcutFormatter::modifierOnlyKeyCodes().contains(46));
    EXPECT_EQ(ShortcutFormatter::display(0x0900, 49, QStringLiteral(" ")), QStringLiteral("⌥⌘Space"));
}

TEST(ShortcutFormatterTest, ReadableTextSpellsTheModifiersOut)
{
    EXPECT_EQ(ShortcutFormatter::readableText(QStringLiteral("⌃⌥M")), QStringLiteral("Ctrl+Alt+M"));
    EXPECT_EQ(ShortcutFormatter::readableText(QStringLiteral("⌥⌘Space")), QStringLiteral("Alt+Super+Space"));
    EXPECT_EQ(ShortcutFormatter::readableText(QStringLiteral("⇧F5")), QStringLiteral("Shift+F5"));
    EXPECT_EQ(ShortcutFormatter::readableText(QStringLiteral("#50")), QStringLiteral("#50"));
    EXPECT_EQ(ShortcutFormatter::readableText(QStringLiteral("⌃")), QStringLiteral("Ctrl"));

    // In the words of Qt's own texts' language, as the desktop's shortcuts read.
    QTranslator german;
    if (german.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&german);
        EXPECT_EQ(ShortcutFormatter::readableText(QStringLiteral("⌃⌥⇧⌘M")), QStringLiteral("Strg+Alt+Umschalt+Super+M"));
        QCoreApplication::removeTranslator(&german);
    }
}

} // namespace
} // namespace brevilox
