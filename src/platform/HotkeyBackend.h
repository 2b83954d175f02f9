#pragma once

#include <QObject>

#include <optional>

namespace brevilox {

// System-wide keyboard shortcuts (on X11 key grabs on the root window). Key codes are the app's
// virtual key codes; modifiers are the shortcut bits command 0x100, shift 0x200, option 0x800,
// control 0x1000. Everything runs on the UI thread, and the signal is emitted there.
class HotkeyBackend : public QObject {
    Q_OBJECT
public:
    using HotkeyRef = quint64;

    explicit HotkeyBackend(QObject *parent = nullptr);
    ~HotkeyBackend() override;

    // Registers the shortcut. Absent when the system refuses it, e.g. because another application
    // holds the same shortcut.
    virtual std::optional<HotkeyRef> registerHotkey(quint32 keyCode, quint32 modifiers) = 0;
    virtual void unregisterHotkey(HotkeyRef hotkey) = 0;

signals:
    // A hot key this process registered was pressed: once per physical press, however long the
    // chord is held (key auto-repeat does not count).
    void pressed();
};

} // namespace brevilox
