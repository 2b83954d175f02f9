#include "capture/HotkeyManager.h"

namespace brevilox {

HotkeyManager::HotkeyManager(HotkeyBackend &backend, std::function<void()> onPress)
    : m_backend(backend), m_onPress(std::move(onPress))
{
}

HotkeyManager::~HotkeyManager() { unregister(); }

void HotkeyManager::unregister()
{
    if (m_hotKeyRef) {
        m_backend.unregisterHotkey(*m_hotKeyRef);
    }
    if (m_pressConnection) {
        QObject::disconnect(m_pressConnection);
    }
    m_hotKeyRef.reset();
}

bool HotkeyManager::registerShortcut(const std::optional<Shortcut> &shortcut)
{
    unregister();
    // The connection goes before this manager does (destructor), so `this` stays valid.
    m_pressConnection = QObject::connect(&m_backend, &HotkeyBackend::pressed, [this] { handlePress(); });
    const Shortcut chosen = shortcut.value_or(Shortcut::defaultShortcut());
    m_hotKeyRef = m_backend.registerHotkey(chosen.key, chosen.modifiers);
    return m_hotKeyRef.has_value();
}

void HotkeyManager::handlePress()
{
    // Any hot-key press of the backend is the shortcut's: it holds no other.
    if (m_onPress) {
        m_onPress();
    }
}

} // namespace brevilox
