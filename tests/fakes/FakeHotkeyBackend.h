#pragma once

#include "platform/HotkeyBackend.h"

#include <QMap>
#include <QSet>
#include <QStringList>

namespace brevilox::test {

// Hot keys in memory. Shortcuts listed in `taken` (held by "another application") are refused.
// Records calls in `log` ("registerHotkey 46 6144 -> 1", "unregisterHotkey 1") and who follows
// the presses ("connected", "disconnected").
class FakeHotkeyBackend final : public HotkeyBackend {
    Q_OBJECT
public:
    std::optional<HotkeyRef> registerHotkey(quint32 keyCode, quint32 modifiers) override;
    void unregisterHotkey(HotkeyRef hotkey) override;

    // The user presses keyCode+modifiers: when a registered hot key matches, pressed() is emitted.
    // Returns whether one matched.
    bool press(quint32 keyCode, quint32 modifiers);

    QSet<std::pair<quint32, quint32>> taken;
    QStringList log;

    struct Hotkey {
        quint32 keyCode;
        quint32 modifiers;
    };
    QMap<HotkeyRef, Hotkey> hotkeys;
    // How many receivers follow the presses.
    int handlerCount() const;

protected:
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    quint64 m_nextRef = 1;
};

} // namespace brevilox::test
