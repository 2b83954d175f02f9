#include "platform/linux/X11KeyMap.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace brevilox;

TEST(X11KeyMap, KeysymsMapToTheAppsKeyCodes)
{
    const std::pair<quint32, quint16> cases[] = {
        {XK_a, 0}, {XK_A, 0}, {XK_m, 46}, {XK_M, 46}, {XK_Return, 36}, {XK_KP_Enter, 36},
        {XK_Escape, 53}, {XK_BackSpace, 51}, {XK_Delete, 117}, {XK_KP_Delete, 117}, {XK_space, 49},
        {XK_F1, 122}, {XK_F12, 111}, {XK_Left, 123}, {XK_Right, 124}, {XK_Down, 125}, {XK_Up, 126},
        {XK_Home, 115}, {XK_End, 119}, {XK_Prior, 116}, {XK_Next, 121}, {XK_KP_5, 23}, {XK_5, 23},
        {XK_Control_L, 59}, {XK_Super_L, 55},
        {XK_eacute, X11KeyMap::kUnknownKeyCode}, {XK_Print, X11KeyMap::kUnknownKeyCode},
    };
    for (const auto &[keysym, code] : cases) {
        EXPECT_EQ(X11KeyMap::keyCodeForKeysym(keysym), code) << std::hex << keysym;
    }
    EXPECT_NE(X11KeyMap::kUnknownKeyCode, 0); // 0 is A
}

TEST(X11KeyMap, EveryKnownCodeRoundTripsThroughItsKeysym)
{
    for (quint16 code = 0; code < 128; ++code) {
        if (const auto keysym = X11KeyMap::keysymForKeyCode(code)) {
            EXPECT_EQ(X11KeyMap::keyCodeForKeysym(*keysym), code);
        }
    }
    EXPECT_FALSE(X11KeyMap::keysymForKeyCode(X11KeyMap::kUnknownKeyCode));
}

TEST(X11KeyMap, KeysymsMapToQtKeysAndBack)
{
    const std::pair<quint32, Qt::Key> cases[] = {
        {XK_a, Qt::Key_A}, {XK_A, Qt::Key_A}, {XK_m, Qt::Key_M}, {XK_z, Qt::Key_Z}, {XK_0, Qt::Key_0},
        {XK_KP_5, Qt::Key_5}, {XK_Return, Qt::Key_Return}, {XK_KP_Enter, Qt::Key_Return},
        {XK_BackSpace, Qt::Key_Backspace}, {XK_KP_Delete, Qt::Key_Delete}, {XK_grave, Qt::Key_QuoteLeft},
        {XK_F12, Qt::Key_F12}, {XK_Prior, Qt::Key_PageUp}, {XK_Control_R, Qt::Key_Control},
        {XK_Super_L, Qt::Key_Super_L}, {XK_eacute, Qt::Key_unknown}, {XK_Print, Qt::Key_unknown},
    };
    for (const auto &[keysym, key] : cases) {
        EXPECT_EQ(X11KeyMap::keyForKeysym(keysym), key) << std::hex << keysym;
    }
    // Posted and grabbed as the unshifted key, the left one of a pair.
    EXPECT_EQ(X11KeyMap::keysymForKey(Qt::Key_C), quint32(XK_c));
    EXPECT_EQ(X11KeyMap::keysymForKey(Qt::Key_Control), quint32(XK_Control_L));
    EXPECT_EQ(X11KeyMap::keysymForKey(Qt::Key_Left), quint32(XK_Left));
    EXPECT_FALSE(X11KeyMap::keysymForKey(Qt::Key_unknown));
    EXPECT_FALSE(X11KeyMap::keysymForKey(Qt::Key_Print));
}

TEST(X11KeyMap, ModifierVocabularies)
{
    constexpr quint32 shift = 1, lock = 2, control = 4, alt = 8, super = 64;
    EXPECT_EQ(X11KeyMap::modifiersForState(control | lock), Qt::ControlModifier); // a lock is no modifier
    EXPECT_EQ(X11KeyMap::modifiersForState(shift | alt | super), Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    EXPECT_EQ(X11KeyMap::hotkeyModifiersForState(control | alt), 0x1000u | 0x800u); // the default ⌃⌥
    EXPECT_EQ(X11KeyMap::hotkeyModifiersForState(super | shift), 0x100u | 0x200u);
    EXPECT_EQ(X11KeyMap::stateForHotkeyModifiers(0x1000 | 0x800 | 0x200 | 0x100), control | alt | shift | super);
    EXPECT_TRUE(X11KeyMap::isModifierKeysym(XK_Shift_R));
    EXPECT_FALSE(X11KeyMap::isModifierKeysym(XK_a));
}
