#pragma once

#include <QtGlobal>

namespace brevilox {

// The app's two modifier vocabularies, kept as its own (stored shortcuts and the watchers' rules
// use them) and defined here once for every layer; the X11 key map translates the server's state.

// Hotkey bits: the modifiers of a global shortcut as stored, recorded and grabbed.
namespace HotkeyModifier {
inline constexpr quint32 command = 0x100; // Super (Mod4)
inline constexpr quint32 shift = 0x200;
inline constexpr quint32 option = 0x800;  // Alt (Mod1)
inline constexpr quint32 control = 0x1000;
} // namespace HotkeyModifier

} // namespace brevilox
