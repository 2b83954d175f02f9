#include "platform/linux/X11KeyMap.h"

#include <X11/keysym.h>

#include <utility>

namespace brevilox {
namespace {

// X state mask bits.
constexpr quint32 kShiftMask = 1 << 0;
constexpr quint32 kLockMask = 1 << 1;
constexpr quint32 kControlMask = 1 << 2;
constexpr quint32 kMod1Mask = 1 << 3;
constexpr quint32 kMod4Mask = 1 << 6;

struct Entry {
    quint32 keysym;
    quint16 code;
};

// The unshifted keysym of each key the app knows, with its virtual key code.
constexpr Entry kTable[] = {
    {XK_a, 0}, {XK_s, 1}, {XK_d, 2}, {XK_f, 3}, {XK_h, 4}, {XK_g, 5}, {XK_z, 6}, {XK_x, 7}, {XK_c, 8},
    {XK_v, 9}, {XK_b, 11}, {XK_q, 12}, {XK_w, 13}, {XK_e, 14}, {XK_r, 15}, {XK_y, 16}, {XK_t, 17},
    {XK_1, 18}, {XK_2, 19}, {XK_3, 20}, {XK_4, 21}, {XK_6, 22}, {XK_5, 23}, {XK_equal, 24}, {XK_9, 25},
    {XK_7, 26}, {XK_minus, 27}, {XK_8, 28}, {XK_0, 29}, {XK_bracketright, 30}, {XK_o, 31}, {XK_u, 32},
    {XK_bracketleft, 33}, {XK_i, 34}, {XK_p, 35}, {XK_Return, 36}, {XK_l, 37}, {XK_j, 38},
    {XK_apostrophe, 39}, {XK_k, 40}, {XK_semicolon, 41}, {XK_backslash, 42}, {XK_comma, 43},
    {XK_slash, 44}, {XK_n, 45}, {XK_m, 46}, {XK_period, 47}, {XK_Tab, 48}, {XK_space, 49}, {XK_grave, 50},
    {XK_BackSpace, 51}, {XK_Escape, 53},
    {XK_Super_R, 54}, {XK_Super_L, 55}, {XK_Shift_L, 56}, {XK_Caps_Lock, 57}, {XK_Alt_L, 58},
    {XK_Control_L, 59}, {XK_Shift_R, 60}, {XK_Alt_R, 61}, {XK_Control_R, 62},
    {XK_F1, 122}, {XK_F2, 120}, {XK_F3, 99}, {XK_F4, 118}, {XK_F5, 96}, {XK_F6, 97}, {XK_F7, 98},
    {XK_F8, 100}, {XK_F9, 101}, {XK_F10, 109}, {XK_F11, 103}, {XK_F12, 111},
    {XK_Home, 115}, {XK_Prior, 116}, {XK_Delete, 117}, {XK_End, 119}, {XK_Next, 121},
    {XK_Left, 123}, {XK_Right, 124}, {XK_Down, 125}, {XK_Up, 126},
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

} // namespace

quint16 X11KeyMap::keyCodeForKeysym(quint32 keysym)
{
    if (keysym >= XK_A && keysym <= XK_Z) {
        keysym += XK_a - XK_A;
    }
    for (const auto &[keypad, twin] : kKeypadTwins) {
        if (keysym == keypad) {
            keysym = twin;
            break;
        }
    }
    for (const Entry &entry : kTable) {
        if (entry.keysym == keysym) {
            return entry.code;
        }
    }
    return kUnknownKeyCode;
}

std::optional<quint32> X11KeyMap::keysymForKeyCode(quint16 keyCode)
{
    for (const Entry &entry : kTable) {
        if (entry.code == keyCode) {
            return entry.keysym;
        }
    }
    return std::nullopt;
}

bool X11KeyMap::isModifierKeysym(quint32 keysym)
{
    return (keysym >= XK_Shift_L && keysym <= XK_Hyper_R) || keysym == XK_ISO_Level3_Shift ||
           keysym == XK_ISO_Level5_Shift || keysym == XK_Mode_switch || keysym == XK_Num_Lock;
}

quint64 X11KeyMap::eventFlagsForState(quint32 xState)
{
    quint64 flags = 0;
    if (xState & kLockMask) {
        flags |= EventFlag::capsLock;
    }
    if (xState & kShiftMask) {
        flags |= EventFlag::shift;
    }
    if (xState & kControlMask) {
        flags |= EventFlag::control | EventFlag::command;
    }
    if (xState & kMod1Mask) {
        flags |= EventFlag::option;
    }
    return flags;
}

quint32 X11KeyMap::hotkeyModifiersForState(quint32 xState)
{
    quint32 bits = 0;
    if (xState & kControlMask) {
        bits |= HotkeyModifier::control;
    }
    if (xState & kMod1Mask) {
        bits |= HotkeyModifier::option;
    }
    if (xState & kShiftMask) {
        bits |= HotkeyModifier::shift;
    }
    if (xState & kMod4Mask) {
        bits |= HotkeyModifier::command;
    }
    return bits;
}

quint32 X11KeyMap::stateForHotkeyModifiers(quint32 hotkeyModifiers)
{
    quint32 state = 0;
    if (hotkeyModifiers & HotkeyModifier::control) {
        state |= kControlMask;
    }
    if (hotkeyModifiers & HotkeyModifier::option) {
        state |= kMod1Mask;
    }
    if (hotkeyModifiers & HotkeyModifier::shift) {
        state |= kShiftMask;
    }
    if (hotkeyModifiers & HotkeyModifier::command) {
        state |= kMod4Mask;
    }
    return state;
}

} // namespace brevilox
