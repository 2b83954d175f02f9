#pragma once

#include "platform/HotkeyBackend.h"

#include <QKeyCombination>
#include <QList>
#include <QMap>
#include <QStringList>

namespace brevilox::test {

// Hot keys in memory. Shortcuts listed in `taken` (held by "another application") are refused.
// Records calls in `log` ("registerHotkey Ctrl+Alt+M -> 1", "unregisterHotkey 1") and who
// follows the presses ("connected", "disconnected").
class FakeHotkeyBackend final : public HotkeyBackend {
    Q_OBJECT
public:
    std::optional<HotkeyRef> registerHotkey(Qt::Key key, Qt::KeyboardModifiers modifiers) override;
    void unregisterHotkey(HotkeyRef hotkey) override;

    // The user presses key+modifiers: when a registered hot key matches, pressed() is emitted.
    // Returns whether one matched.
    bool press(Qt::Key key, Qt::KeyboardModifiers modifiers);

    QList<QKeyCombination> taken;
    QStringList log;

    QMap<HotkeyRef, QKeyCombination> hotkeys;
    // How many receivers follow the presses.
    int handlerCount() const;

protected:
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    quint64 m_nextRef = 1;
};

} // namespace brevilox::test
