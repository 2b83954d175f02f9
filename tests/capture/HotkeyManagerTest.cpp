/*
 * Tests HotkeyManager against a fake backend whose log records each backend call in order. They
 * cover registering the default Ctrl+Alt+M shortcut, removing the old hot key and handler before
 * every new registration, leaving nothing registered after a refused shortcut, and releasing
 * everything on unregister or destruction. The fixture counts the presses that reach the manager's
 * action, so a press the backend ignores leaves the count unchanged.
 */
#include "capture/HotkeyManager.h"

#include "fakes/FakeHotkeyBackend.h"

#include <gtest/gtest.h>

namespace brevilox {
namespace {

using Shortcut = HotkeyManager::Shortcut;

constexpr Qt::Key keyM = Qt::Key_M;
// Together with keyM this is the chord the backend logs as "Ctrl+Alt+M".
constexpr Qt::KeyboardModifiers controlOption{Qt::ControlModifier | Qt::AltModifier};

class HotkeyManagerTest : public ::testing::Test {
protected:
    test::FakeHotkeyBackend backend;
    int presses = 0;
    // Declared after backend, so it is destroyed first and its unregistering on destruction still
    // finds the backend alive.
    HotkeyManager manager{backend, [this] { ++presses; }};
};

TEST_F(HotkeyManagerTest, RegisterWithoutShortcutRegistersControlOptionM)
{
    EXPECT_TRUE(manager.registerShortcut());
    EXPECT_EQ(backend.log, (QStringList{"connected", "registerHotkey Ctrl+Alt+M -> 1"}));
    EXPECT_TRUE(backend.press(keyM, controlOption));
    EXPECT_EQ(presses, 1);
}

TEST_F(HotkeyManagerTest, RegisteringAgainRemovesTheOldRegistrationFirst)
{
    ASSERT_TRUE(manager.registerShortcut(Shortcut::defaultShortcut()));
    backend.log.clear();
    // The same shortcut again: it is only free because the old hot key goes first.
    EXPECT_TRUE(manager.registerShortcut(Shortcut::defaultShortcut()));
    // The new registration gets id 2, not 1, so the log tells the two registrations apart.
    EXPECT_EQ(backend.log, (QStringList{"unregisterHotkey 1", "disconnected", "connected",
                                        "registerHotkey Ctrl+Alt+M -> 2"}));
    backend.press(keyM, controlOption);
    EXPECT_EQ(presses, 1); // one handler, one action
}

TEST_F(HotkeyManagerTest, RefusedShortcutLeavesNoHotkeyAndALaterRegisterWorks)
{
    ASSERT_TRUE(manager.registerShortcut());
    backend.taken.append(Qt::ControlModifier | Qt::MetaModifier | Qt::Key_R); // held by another application
    EXPECT_FALSE(manager.registerShortcut(Shortcut{Qt::Key_R, Qt::ControlModifier | Qt::MetaModifier, QStringLiteral("⌃⌘R")}));
    EXPECT_FALSE(manager.isRegistered());
    EXPECT_TRUE(backend.hotkeys.isEmpty());
    // The handler stays connected after the refusal, but with no hot key the press returns false
    // and the action does not run.
    EXPECT_EQ(backend.handlerCount(), 1); // presses are followed until the next register
    EXPECT_FALSE(backend.press(keyM, controlOption));
    EXPECT_EQ(presses, 0);

    backend.log.clear();
    EXPECT_TRUE(manager.registerShortcut());
    // No "unregisterHotkey" here: the refused registration left no hot key to remove, only the
    // handler.
    EXPECT_EQ(backend.log, (QStringList{"disconnected", "connected", "registerHotkey Ctrl+Alt+M -> 2"}));
    EXPECT_EQ(backend.handlerCount(), 1);
}

TEST_F(HotkeyManagerTest, WhileUnregisteredPressesDoNothing)
{
    ASSERT_TRUE(manager.registerShortcut());
    manager.unregister();
    // mid(2) skips the "connected" and "registerHotkey" entries left by the first register.
    EXPECT_EQ(backend.log.mid(2), (QStringList{"unregisterHotkey 1", "disconnected"}));
    EXPECT_FALSE(backend.press(keyM, controlOption));
    EXPECT_EQ(presses, 0);
    manager.unregister(); // idle: nothing to remove
    // Still four entries: the second unregister logged nothing.
    EXPECT_EQ(backend.log.size(), 4);

    ASSERT_TRUE(manager.registerShortcut());
    EXPECT_TRUE(backend.press(keyM, controlOption));
    EXPECT_EQ(presses, 1);
}

TEST_F(HotkeyManagerTest, DestroyingTheManagerUnregisters)
{
    {
        HotkeyManager scoped(backend, [] {});
        ASSERT_TRUE(scoped.registerShortcut(Shortcut{keyM, Qt::MetaModifier, QStringLiteral("⌘M")}));
    }
    EXPECT_TRUE(backend.hotkeys.isEmpty());
    EXPECT_EQ(backend.handlerCount(), 0);
}

} // namespace
} // namespace brevilox
