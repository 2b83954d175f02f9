#pragma once

#include "shell/SettingsTab.h"

#include <memory>
#include <optional>

namespace brevilox {

class PlaceholderWindow;

// The settings window's entry point. Builds its window on the first show and keeps it; a show
// without a tab keeps the tab shown last (General at first). Until that window exists, it shows a
// plain placeholder.
class SettingsWindowController {
public:
    SettingsWindowController();
    ~SettingsWindowController();

    void show(std::optional<SettingsTab> tab = std::nullopt);
    SettingsTab currentTab() const { return m_tab; }
    PlaceholderWindow *window() const { return m_window.get(); }
    int showCount() const { return m_showCount; }

private:
    std::unique_ptr<PlaceholderWindow> m_window;
    SettingsTab m_tab = SettingsTab::general;
    int m_showCount = 0;
};

} // namespace brevilox
