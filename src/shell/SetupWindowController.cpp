/*
 * Builds its placeholder window on the first `show` and keeps it. Every call counts and presents
 * that same window.
 */
#include "shell/SetupWindowController.h"

#include "shell/PlaceholderWindow.h"

namespace brevilox {

SetupWindowController::SetupWindowController() = default;
SetupWindowController::~SetupWindowController() = default;

void SetupWindowController::show()
{
    // The window is built only once; later calls reuse it.
    if (!m_window) {
        m_window = std::make_unique<PlaceholderWindow>(QStringLiteral("Set up Brevilox"),
                                                       QStringLiteral("The set-up window is not part of this build yet."));
    }
    ++m_showCount;
    m_window->present();
}

} // namespace brevilox
