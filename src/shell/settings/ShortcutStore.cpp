#include "shell/settings/ShortcutStore.h"

namespace brevilox {

HotkeyManager::Shortcut ShortcutStore::load(const SettingsStore &store)
{
    const std::optional<QByteArray> data = store.dataValue(kKey);
    if (!data) {
        return defaultShortcut();
    }
    return HotkeyManager::Shortcut::fromJson(*data).value_or(defaultShortcut());
}

void ShortcutStore::save(const HotkeyManager::Shortcut &shortcut, SettingsStore &store)
{
    if (shortcut == defaultShortcut()) {
        store.remove(kKey);
        return;
    }
    store.setData(kKey, shortcut.toJson());
}

} // namespace brevilox
