#include "platform/linux/X11KeyMap.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace brevilox;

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
    EXPECT_EQ(X11KeyMap::stateForModifiers(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier |
                                           Qt::MetaModifier | Qt::KeypadModifier),
              control | alt | shift | super);
    EXPECT_TRUE(X11KeyMap::isModifierKeysym(XK_Shift_R));
    EXPECT_FALSE(X11KeyMap::isModifierKeysym(XK_a));
}
