#include "fakes/FakeHotkeyBackend.h"

#include <QMetaMethod>

namespace brevilox::test {

int FakeHotkeyBackend::handlerCount() const
{
    return receivers(SIGNAL(pressed()));
}

void FakeHotkeyBackend::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&HotkeyBackend::pressed)) {
        log << QStringLiteral("connected");
    }
}

void FakeHotkeyBackend::disconnectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&HotkeyBackend::pressed)) {
        log << QStringLiteral("disconnected");
    }
}

std::optional<HotkeyBackend::HotkeyRef> FakeHotkeyBackend::registerHotkey(quint32 keyCode, quint32 modifiers)
{
    const QString call = QStringLiteral("registerHotkey %1 %2").arg(keyCode).arg(modifiers);
    bool held = taken.contains({keyCode, modifiers});
    for (const Hotkey &hotkey : hotkeys) {
        held = held || (hotkey.keyCode == keyCode && hotkey.modifiers == modifiers);
    }
    if (held) {
        log << call + QStringLiteral(" -> refused");
        return std::nullopt;
    }
    const HotkeyRef ref = m_nextRef++;
    hotkeys.insert(ref, Hotkey{keyCode, modifiers});
    log << call + QStringLiteral(" -> %1").arg(ref);
    return ref;
}

void FakeHotkeyBackend::unregisterHotkey(HotkeyRef hotkey)
{
    hotkeys.remove(hotkey);
    log << QStringLiteral("unregisterHotkey %1").arg(hotkey);
}

bool FakeHotkeyBackend::press(quint32 keyCode, quint32 modifiers)
{
    for (const Hotkey &hotkey : hotkeys) {
        if (hotkey.keyCode == keyCode && hotkey.modifiers == modifiers) {
            emit pressed();
            return true;
        }
    }
    return false;
}

} // namespace brevilox::test
