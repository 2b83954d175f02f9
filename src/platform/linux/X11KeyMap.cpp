#include "platform/linux/X11KeyMap.h"

#include <X11/keysym.h>

#include <utility>

namespace brevilox {
namespace {

// X state mask bits.
constexpr quint32 kShiftMask = 1 << 0;
constexpr quint32 kControlMask = 1 << 2;
constexpr quint32 kMod1Mask = 1 << 3;
constexpr quint32 kMod4Mask = 1 << 6;

// The keys the program knows, with their Qt keys (letters and digits are ranges, below). Left
// before right: a key Qt does not tell apart is posted and grabbed as the left one.
struct QtEntry {
    quint32 keysym;
    Qt::Key key;
};
constexpr QtEntry kQtTable[] = {
    {XK_equal, Qt::Key_Equal}, {XK_minus, Qt::Key_Minus}, {XK_bracketright, Qt::Key_BracketRight},
    {XK_bracketleft, Qt::Key_BracketLeft}, {XK_apostrophe, Qt::Key_Apostrophe}, {XK_semicolon, Qt::Key_Semicolon},
    {XK_backslash, Qt::Key_Backslash}, {XK_comma, Qt::Key_Comma}, {XK_slash, Qt::Key_Slash},
    {XK_period, Qt::Key_Period}, {XK_grave, Qt::Key_QuoteLeft}, {XK_Return, Qt::Key_Return}, {XK_Tab, Qt::Key_Tab},
    {XK_space, Qt::Key_Space}, {XK_BackSpace, Qt::Key_Backspace}, {XK_Escape, Qt::Key_Escape},
    {XK_Super_L, Qt::Key_Super_L}, {XK_Super_R, Qt::Key_Super_R}, {XK_Shift_L, Qt::Key_Shift},
    {XK_Shift_R, Qt::Key_Shift}, {XK_Caps_Lock, Qt::Key_CapsLock}, {XK_Alt_L, Qt::Key_Alt}, {XK_Alt_R, Qt::Key_Alt},
    {XK_Control_L, Qt::Key_Control}, {XK_Control_R, Qt::Key_Control},
    {XK_F1, Qt::Key_F1}, {XK_F2, Qt::Key_F2}, {XK_F3, Qt::Key_F3}, {XK_F4, Qt::Key_F4}, {XK_F5, Qt::Key_F5},
    {XK_F6, Qt::Key_F6}, {XK_F7, Qt::Key_F7}, {XK_F8, Qt::Key_F8}, {XK_F9, Qt::Key_F9}, {XK_F10, Qt::Key_F10},
    {XK_F11, Qt::Key_F11}, {XK_F12, Qt::Key_F12},
    {XK_Home, Qt::Key_Home}, {XK_Prior, Qt::Key_PageUp}, {XK_Delete, Qt::Key_Delete}, {XK_End, Qt::Key_End},
    {XK_Next, Qt::Key_PageDown}, {XK_Left, Qt::Key_Left}, {XK_Right, Qt::Key_Right}, {XK_Down, Qt::Key_Down},
    {XK_Up, Qt::Key_Up},
};

// Keypad keys and their main-keyboard twins.
constexpr std::pair<quint32, quint32> kKeypadTwins[] = {
    {XK_KP_0, XK_0}, {XK_KP_1, XK_1}, {XK_KP_2, XK_2}, {XK_KP_3, XK_3}, {XK_KP_4, XK_4},
    {XK_KP_5, XK_5}, {XK_KP_6, XK_6}, {XK_KP_7, XK_7}, {XK_KP_8, XK_8}, {XK_KP_9, XK_9},
    {XK_KP_Enter, XK_Return}, {XK_KP_Equal, XK_equal}, {XK_KP_Subtract, XK_minus},
    {XK_KP_Divide, XK_slash}, {XK_KP_Decimal, XK_period}, {XK_KP_Separator, XK_comma},
    {XK_KP_Tab, XK_Tab}, {XK_KP_Space, XK_space}, {XK_KP_Home, XK_Home}, {XK_KP_End, XK_End},
    {XK_KP_Prior, XK_Prior}, {XK_KP_Next, XK_Next}, {XK_KP_Delete, XK_Delete}, {XK_KP_Left, XK_Left},
    {XK_KP_Right, XK_Right}, {XK_KP_Up, XK_Up}, {XK_KP_Down, XK_Down},
    {XK_KP_F1, XK_F1}, {XK_KP_F2, XK_F2}, {XK_KP_F3, XK_F3}, {XK_KP_F4, XK_F4},
    {XK_ISO_Left_Tab, XK_Tab}, {XK_Meta_L, XK_Alt_L}, {XK_Meta_R, XK_Alt_R},
};

// A letter in lower case, a keypad key as its twin.
quint32 canonicalKeysym(quint32 keysym)
{
    if (keysym >= XK_A && keysym <= XK_Z) {
        return keysym + (XK_a - XK_A);
    }
    for (const auto &[keypad, twin] : kKeypadTwins) {
        if (keysym == keypad) {
            return twin;
        }
    }
    return keysym;
}

} // namespace

Qt::Key X11KeyMap::keyForKeysym(quint32 keysym)
{
    keysym = canonicalKeysym(keysym);
    if (keysym >= XK_a && keysym <= XK_z) {
        return Qt::Key(Qt::Key_A + int(keysym - XK_a));
    }
    if (keysym >= XK_0 && keysym <= XK_9) {
        return Qt::Key(Qt::Key_0 + int(keysym - XK_0));
    }
    for (const QtEntry &entry : kQtTable) {
        if (entry.keysym == keysym) {
            return entry.key;
        }
    }
    return Qt::Key_unknown;
}

std::optional<quint32> X11KeyMap::keysymForKey(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return XK_a + quint32(key - Qt::Key_A);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return XK_0 + quint32(key - Qt::Key_0);
    }
    for (const QtEntry &entry : kQtTable) {
        if (entry.key == key) {
            return entry.keysym;
        }
    }
    return std::nullopt;
}

Qt::KeyboardModifiers X11KeyMap::modifiersForState(quint32 xState)
{
    Qt::KeyboardModifiers modifiers;
    if (xState & kShiftMask) {
        modifiers |= Qt::ShiftModifier;
    }
    if (xState & kControlMask) {
        modifiers |= Qt::ControlModifier;
    }
    if (xState & kMod1Mask) {
        modifiers |= Qt::AltModifier;
    }
    if (xState & kMod4Mask) {
        modifiers |= Qt::MetaModifier;
    }
    return modifiers;
}

bool X11KeyMap::isModifierKeysym(quint32 keysym)
{
    return (keysym >= XK_Shift_L && keysym <= XK_Hyper_R) || keysym == XK_ISO_Level3_Shift ||
           keysym == XK_ISO_Level5_Shift || keysym == XK_Mode_switch || keysym == XK_Num_Lock;
}

quint32 X11KeyMap::stateForModifiers(Qt::KeyboardModifiers modifiers)
{
    quint32 state = 0;
    if (modifiers & Qt::ShiftModifier) {
        state |= kShiftMask;
    }
    if (modifiers & Qt::ControlModifier) {
        state |= kControlMask;
    }
    if (modifiers & Qt::AltModifier) {
        state |= kMod1Mask;
    }
    if (modifiers & Qt::MetaModifier) {
        state |= kMod4Mask;
    }
    return state;
}

} // namespace brevilox
