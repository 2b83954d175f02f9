#pragma once

#include "platform/HotkeyBackend.h"

#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>

namespace brevilox {

// Owns the one system-wide shortcut that opens and closes the panel: registers it with the
// backend, follows the backend's presses, and calls the press action.
// At most one hot key and one connection exist per manager; destroying it unregisters.
class HotkeyManager {
public:
    // A shortcut: a key, the modifiers held with it (Ctrl, Alt, Shift, Meta = Super) and the text
    // shown for it, made by whoever creates the shortcut.
    struct Shortcut {
        Qt::Key key = Qt::Key_M;
        Qt::KeyboardModifiers modifiers = Qt::ControlModifier | Qt::AltModifier;
        QString display = QStringLiteral("⌃⌥M");

        bool operator==(const Shortcut &) const = default;

        // Ctrl, Alt and M.
        static Shortcut defaultShortcut() { return {}; }
    };

    HotkeyManager(HotkeyBackend &backend, std::function<void()> onPress);
    ~HotkeyManager();
    HotkeyManager(const HotkeyManager &) = delete;
    HotkeyManager &operator=(const HotkeyManager &) = delete;

    // Replaces any earlier registration with `shortcut` (the default one when absent). True when
    // the shortcut is now registered; false when the system refused it (the presses are then
    // still followed, but no hot key exists).
    bool registerShortcut(const std::optional<Shortcut> &shortcut = std::nullopt);
    // Removes the hot key and stops following presses.
    void unregister();

    bool isRegistered() const { return m_hotKeyRef.has_value(); }

private:
    void handlePress();

    HotkeyBackend &m_backend;
    std::optional<HotkeyBackend::HotkeyRef> m_hotKeyRef;
    QMetaObject::Connection m_pressConnection;
    const std::function<void()> m_onPress;
};

} // namespace brevilox
