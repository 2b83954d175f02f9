#pragma once

#include "platform/HotkeyBackend.h"

#include <QByteArray>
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
    // A shortcut: a virtual key code, shortcut modifier bits (command 0x100, shift 0x200, option
    // 0x800, control 0x1000) and the text shown for it, made by whoever creates the shortcut.
    struct Shortcut {
        quint32 keyCode = 46;
        quint32 modifiers = 0x1800;
        QString display = QStringLiteral("⌃⌥M");

        bool operator==(const Shortcut &) const = default;

        // Control, option and M.
        static Shortcut defaultShortcut() { return {}; }

        // {"keyCode":…,"modifiers":…,"display":…}, keys in this order.
        QByteArray toJson() const;
        // Strict: all three keys required, the numbers whole and within 32 bits, the display a
        // string; anything else fails the whole value. Unknown keys are ignored.
        static std::optional<Shortcut> fromJson(const QByteArray &json);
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
