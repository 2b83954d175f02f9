#pragma once

#include <QObject>

#include <optional>

namespace brevilox {

// System-wide keyboard shortcuts (on X11 key grabs on the root window): a Qt key with Ctrl, Alt,
// Shift and Meta (Super) held. Everything runs on the UI thread, and the signal is emitted there.
class HotkeyBackend : public QObject {
    Q_OBJECT
public:
    using HotkeyRef = quint64;

    explicit HotkeyBackend(QObject *parent = nullptr);
    ~HotkeyBackend() override;

    // Registers the shortcut. Absent when the system refuses it, e.g. because another application
    // holds the same shortcut, or cannot make it (a key the platform layer does not know).
    virtual std::optional<HotkeyRef> registerHotkey(Qt::Key key, Qt::KeyboardModifiers modifiers) = 0;
    virtual void unregisterHotkey(HotkeyRef hotkey) = 0;

signals:
    // A hot key this process registered was pressed: once per physical press, however long the
    // chord is held (key auto-repeat does not count).
    void pressed();
};

} // namespace brevilox
