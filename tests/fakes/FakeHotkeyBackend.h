#pragma once

#include "platform/HotkeyBackend.h"

#include <QMap>
#include <QSet>
#include <QStringList>

namespace brevilox::test {

// Hot keys in memory. Shortcuts listed in `taken` (held by "another application") are refused.
// Records calls in `log` ("installHandler 1", "registerHotkey 46 6144 -> 1",
// "unregisterHotkey 1", "removeHandler 1").
class FakeHotkeyBackend final : public HotkeyBackend {
public:
    std::optional<HandlerRef> installHandler(std::function<void()> onPress) override;
    void removeHandler(HandlerRef handler) override;
    std::optional<HotkeyRef> registerHotkey(quint32 keyCode, quint32 modifiers) override;
    void unregisterHotkey(HotkeyRef hotkey) override;

    // The user presses keyCode+modifiers: when a registered hot key matches, every installed
    // handler is called. Returns whether one matched.
    bool press(quint32 keyCode, quint32 modifiers);

    QSet<std::pair<quint32, quint32>> taken;
    QStringList log;

    struct Hotkey {
        quint32 keyCode;
        quint32 modifiers;
    };
    QMap<HotkeyRef, Hotkey> hotkeys;
    QMap<HandlerRef, std::function<void()>> handlers;

private:
    quint64 m_nextRef = 1;
};

} // namespace brevilox::test
