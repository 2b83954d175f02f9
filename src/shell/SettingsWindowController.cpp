/*
 * Remembers the requested tab, builds its placeholder window on the first `show` and keeps it.
 * Every call counts and presents that window.
 */
#include "shell/SettingsWindowController.h"

#include "shell/PlaceholderWindow.h"

namespace brevilox {

SettingsWindowController::SettingsWindowController() = default;
SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::show(std::optional<SettingsTab> tab)
{
    // A call without a tab leaves `m_tab` as it was.
    if (tab) {
        m_tab = *tab;
    }
    // The window is built only once; later calls reuse it.
    if (!m_window) {
        m_window = std::make_unique<PlaceholderWindow>(QStringLiteral("Settings"),
                                                       QStringLiteral("The settings window is not part of this build yet."));
    }
    ++m_showCount;
    m_window->present();
}

} // namespace brevilox
