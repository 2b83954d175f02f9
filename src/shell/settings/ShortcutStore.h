#pragma once

#include "capture/HotkeyManager.h"
#include "base/SettingsStore.h"

namespace brevilox {

// Keeps the global shortcut in the standard store under "mac_hotkey_shortcut", as the JSON of the
// shortcut held as byte data. The default shortcut is never stored: an absent key means the default.
class ShortcutStore {
public:
    static inline const QString kKey = QStringLiteral("mac_hotkey_shortcut");

    // Control, option and M, shown "⌃⌥M".
    static HotkeyManager::Shortcut defaultShortcut() { return HotkeyManager::Shortcut::defaultShortcut(); }

    // The stored shortcut; the default when nothing is stored, the value is not byte data or it
    // does not decode strictly. An unreadable value stays where it is until the next save.
    static HotkeyManager::Shortcut load(const SettingsStore &store);
    // Removes the key for the default shortcut (all three fields equal), else stores the JSON
    // ("keyCode", "modifiers", "display", in this order).
    static void save(const HotkeyManager::Shortcut &shortcut, SettingsStore &store);
};

} // namespace brevilox
