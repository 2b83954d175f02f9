/*
 * Keeps registered chords in `hotkeys` and answers registration, unregistration and simulated
 * presses from that map, logging each call. Registration is refused for chords in `taken` or
 * already registered, and press() emits pressed() only for a registered chord. The connection
 * hooks log each receiver that starts or stops following pressed().
 */
#include "fakes/FakeHotkeyBackend.h"

#include <QKeySequence>
#include <QMetaMethod>

namespace brevilox::test {

int FakeHotkeyBackend::handlerCount() const
{
    return receivers(SIGNAL(pressed()));
}

void FakeHotkeyBackend::connectNotify(const QMetaMethod &signal)
{
    // Only the pressed signal is logged; connecting to other signals leaves the log unchanged.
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

std::optional<HotkeyBackend::HotkeyRef> FakeHotkeyBackend::registerHotkey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const QKeyCombination chord(modifiers, key);
    const QString call = QStringLiteral("registerHotkey ") + QKeySequence(chord).toString();
    // A chord already registered under any reference is refused too, so one chord never holds two
    // references.
    if (taken.contains(chord) || hotkeys.values().contains(chord)) {
        log << call + QStringLiteral(" -> refused");
        return std::nullopt;
    }
    // References start at 1 and grow with each success; a refused call uses none, and an
    // unregistered reference is never handed out again.
    const HotkeyRef ref = m_nextRef++;
    hotkeys.insert(ref, chord);
    log << call + QStringLiteral(" -> %1").arg(ref);
    return ref;
}

void FakeHotkeyBackend::unregisterHotkey(HotkeyRef hotkey)
{
    // An unknown reference removes nothing but is still logged.
    hotkeys.remove(hotkey);
    log << QStringLiteral("unregisterHotkey %1").arg(hotkey);
}

bool FakeHotkeyBackend::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (!hotkeys.values().contains(QKeyCombination(modifiers, key))) {
        return false;
    }
    emit pressed();
    return true;
}

} // namespace brevilox::test
