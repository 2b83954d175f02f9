#pragma once

#include "capture/HotkeyManager.h"

namespace brevilox {

// What the General settings reach of the global hotkey: the current shortcut, taking a recorded
// one (false when the system refused it) and pausing the hotkey while a new one is recorded.
class ShortcutHost {
public:
    virtual ~ShortcutHost() = default;
    virtual HotkeyManager::Shortcut currentShortcut() const = 0;
    virtual bool updateShortcut(const HotkeyManager::Shortcut &shortcut) = 0;
    virtual void suspendHotkey() = 0;
    virtual void resumeHotkey() = 0;
};

} // namespace brevilox
