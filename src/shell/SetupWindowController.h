#pragma once

#include <memory>

namespace brevilox {

class PlaceholderWindow;

// The set-up window's entry point. Builds its window on the first show and keeps it; every show brings it to
// the front. Until that window exists, it shows a plain placeholder.
class SetupWindowController {
public:
    SetupWindowController();
    ~SetupWindowController();

    void show();
    // The window once built (for tests and the menu), else nothing.
    PlaceholderWindow *window() const { return m_window.get(); }
    int showCount() const { return m_showCount; }

private:
    std::unique_ptr<PlaceholderWindow> m_window;
    int m_showCount = 0;
};

} // namespace brevilox
