#include "capture/HotkeyManager.h"

#include "fakes/FakeHotkeyBackend.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace brevilox {
namespace {

using Shortcut = HotkeyManager::Shortcut;

constexpr quint32 keyM = 46;
constexpr quint32 controlOption = 0x1800;

class HotkeyManagerTest : public ::testing::Test {
protected:
    test::FakeHotkeyBackend backend;
    int presses = 0;
    HotkeyManager manager{backend, [this] { ++presses; }};
};

TEST_F(HotkeyManagerTest, RegisterWithoutShortcutRegistersControlOptionM)
{
    EXPECT_TRUE(manager.registerShortcut());
    EXPECT_EQ(backend.log, (QStringList{"connected", "registerHotkey 46 6144 -> 1"}));
    EXPECT_TRUE(backend.press(keyM, controlOption));
    EXPECT_EQ(presses, 1);
}

TEST_F(HotkeyManagerTest, RegisteringAgainRemovesTheOldRegistrationFirst)
{
    ASSERT_TRUE(manager.registerShortcut(Shortcut::defaultShortcut()));
    backend.log.clear();
    // The same shortcut again: it is only free because the old hot key goes first.
    EXPECT_TRUE(manager.registerShortcut(Shortcut::defaultShortcut()));
    EXPECT_EQ(backend.log, (QStringList{"unregisterHotkey 1", "disconnected", "connected",
                                        "registerHotkey 46 6144 -> 2"}));
    backend.press(keyM, controlOption);
    EXPECT_EQ(presses, 1); // one handler, one action
}

TEST_F(HotkeyManagerTest, RefusedShortcutLeavesNoHotkeyAndALaterRegisterWorks)
{
    ASSERT_TRUE(manager.registerShortcut());
    backend.taken.insert({15, 0x1100}); // held by another application
    EXPECT_FALSE(manager.registerShortcut(Shortcut{15, 0x1100, QStringLiteral("⌃⌘R")}));
    EXPECT_FALSE(manager.isRegistered());
    EXPECT_TRUE(backend.hotkeys.isEmpty());
    EXPECT_EQ(backend.handlerCount(), 1); // presses are followed until the next register
    EXPECT_FALSE(backend.press(keyM, controlOption));
    EXPECT_EQ(presses, 0);

    backend.log.clear();
    EXPECT_TRUE(manager.registerShortcut());
    EXPECT_EQ(backend.log, (QStringList{"disconnected", "connected", "registerHotkey 46 6144 -> 2"}));
    EXPECT_EQ(backend.handlerCount(), 1);
}

TEST_F(HotkeyManagerTest, WhileUnregisteredPressesDoNothing)
{
    ASSERT_TRUE(manager.registerShortcut());
    manager.unregister();
    EXPECT_EQ(backend.log.mid(2), (QStringList{"unregisterHotkey 1", "disconnected"}));
    EXPECT_FALSE(backend.press(keyM, controlOption));
    EXPECT_EQ(presses, 0);
    manager.unregister(); // idle: nothing to remove
    EXPECT_EQ(backend.log.size(), 4);

    ASSERT_TRUE(manager.registerShortcut());
    EXPECT_TRUE(backend.press(keyM, controlOption));
    EXPECT_EQ(presses, 1);
}

TEST_F(HotkeyManagerTest, DestroyingTheManagerUnregisters)
{
    {
        HotkeyManager scoped(backend, [] {});
        ASSERT_TRUE(scoped.registerShortcut(Shortcut{keyM, 0x100, QStringLiteral("⌘M")}));
    }
    EXPECT_TRUE(backend.hotkeys.isEmpty());
    EXPECT_EQ(backend.handlerCount(), 0);
}

TEST(HotkeyShortcutTest, JsonKeepsTheKeyOrderAndRoundTrips)
{
    EXPECT_EQ(Shortcut::defaultShortcut().toJson(), QByteArray(R"({"keyCode":46,"modifiers":6144,"display":"⌃⌥M"})"));
    const Shortcut odd{4294967295u, 0x300, QStringLiteral("⇧⌘ \"quoted\" \\ /")};
    EXPECT_EQ(Shortcut::fromJson(odd.toJson()), odd);
    EXPECT_EQ(QJsonDocument::fromJson(odd.toJson()).object().value(QStringLiteral("display")).toString(), odd.display);
}

TEST(HotkeyShortcutTest, DecodingIsStrict)
{
    EXPECT_EQ(Shortcut::fromJson(R"({"keyCode": 46, "modifiers": 6144, "display": "⌃⌥M"})"), Shortcut::defaultShortcut());
    EXPECT_EQ(Shortcut::fromJson(R"({"display": "⌃⌥M", "extra": true, "modifiers": 6144, "keyCode": 46})"),
              Shortcut::defaultShortcut());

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
        EXPECT_FALSE(Shortcut::fromJson(QByteArray(json)));
    }
}

} // namespace
} // namespace brevilox
