#pragma once

#include <QtGlobal>

namespace brevilox {

// The app's two modifier vocabularies, kept as its own (stored shortcuts and the watchers' rules
// use them) and defined here once for every layer; the X11 key map translates the server's state.

// Event flags: the modifiers of a key or mouse event, those the keyboard reports as held and those
// it posts with a key. On Linux the Control key reports control and command together.
namespace EventFlag {
inline constexpr quint64 capsLock = 0x10000;
inline constexpr quint64 shift = 0x20000;
inline constexpr quint64 control = 0x40000;
inline constexpr quint64 option = 0x80000;  // Alt
inline constexpr quint64 command = 0x100000; // the shortcut modifier: Ctrl on Linux
} // namespace EventFlag

// Hotkey bits: the modifiers of a global shortcut as stored, recorded and grabbed.
namespace HotkeyModifier {
inline constexpr quint32 command = 0x100; // Super (Mod4)
inline constexpr quint32 shift = 0x200;
inline constexpr quint32 option = 0x800;  // Alt (Mod1)
inline constexpr quint32 control = 0x1000;
} // namespace HotkeyModifier

} // namespace brevilox
