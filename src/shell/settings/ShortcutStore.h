#pragma once

#include "capture/HotkeyManager.h"
#include "base/SettingsStore.h"

#include <QByteArray>

#include <optional>

namespace brevilox {

// Keeps the global shortcut in the standard store under "mac_hotkey_shortcut", as the JSON of the
// shortcut held as byte data. The default shortcut is never stored: an absent key means the default.
//
// The stored form keeps its own key vocabulary, which files written before rely on: a virtual key
// code (A = 0, M = 46, Space = 49, ...) and modifier bits (control 0x1000 = Ctrl, option 0x800 =
// Alt, shift 0x200 = Shift, command 0x100 = Super). It is translated to and from Qt's keys here
// and nowhere else.
class ShortcutStore {
public:
    static inline const QString kKey = QStringLiteral("mac_hotkey_shortcut");
    // The stored code of a key outside the table.
    static constexpr quint32 kUnknownKeyCode = 0xFFFF;

    // Ctrl, Alt and M, shown "⌃⌥M".
    static HotkeyManager::Shortcut defaultShortcut() { return HotkeyManager::Shortcut::defaultShortcut(); }

    // The stored shortcut; the default when nothing is stored, the value is not byte data or it
    // does not decode strictly. An unreadable value stays where it is until the next save.
    static HotkeyManager::Shortcut load(const SettingsStore &store);
    // Removes the key for the default shortcut (all three fields equal), else stores the JSON
    // ("keyCode", "modifiers", "display", in this order).
    static void save(const HotkeyManager::Shortcut &shortcut, SettingsStore &store);

    // {"keyCode":…,"modifiers":…,"display":…}, keys in this order.
    static QByteArray toJson(const HotkeyManager::Shortcut &shortcut);
    // Strict: all three keys required, the numbers whole and within 32 bits, the display a string;
    // anything else fails the whole value. Unknown keys are ignored; a key code outside the table
    // reads as Qt::Key_unknown, modifier bits outside the four are dropped.
    static std::optional<HotkeyManager::Shortcut> fromJson(const QByteArray &json);

    // The stored code of a Qt key (either Shift, Control or Alt as the left one; keys outside the
    // table kUnknownKeyCode), and back (Qt::Key_unknown for codes outside the table).
    static quint32 keyCodeForKey(Qt::Key key);
    static Qt::Key keyForKeyCode(quint32 keyCode);
    // Stored modifier bits <-> Qt's modifiers (other bits and modifiers are dropped).
    static quint32 bitsForModifiers(Qt::KeyboardModifiers modifiers);
    static Qt::KeyboardModifiers modifiersForBits(quint32 bits);
};

} // namespace brevilox
