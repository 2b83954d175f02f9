#include "fakes/FakeHotkeyBackend.h"

namespace brevilox::test {

std::optional<HotkeyBackend::HandlerRef> FakeHotkeyBackend::installHandler(std::function<void()> onPress)
{
    const HandlerRef ref = m_nextRef++;
    handlers.insert(ref, std::move(onPress));
    log << QStringLiteral("installHandler %1").arg(ref);
    return ref;
}

void FakeHotkeyBackend::removeHandler(HandlerRef handler)
{
    handlers.remove(handler);
    log << QStringLiteral("removeHandler %1").arg(handler);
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
            const auto current = handlers; // a handler may change the table
            for (const auto &handler : current) {
                handler();
            }
            return true;
        }
    }
    return false;
}

} // namespace brevilox::test
