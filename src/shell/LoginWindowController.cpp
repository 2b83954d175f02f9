/*
 * Builds its placeholder window on the first `show` and keeps it. Every call counts and presents
 * that same window.
 */
#include "shell/LoginWindowController.h"

#include "shell/PlaceholderWindow.h"

namespace brevilox {

LoginWindowController::LoginWindowController() = default;
LoginWindowController::~LoginWindowController() = default;

void LoginWindowController::show()
{
    if (!m_window) {
        // The window is built only once; later calls reuse it.
        m_window = std::make_unique<PlaceholderWindow>(QStringLiteral("Sign in"),
                                                       QStringLiteral("The sign-in window is not part of this build yet."));
    }
    ++m_showCount;
    m_window->present();
}

} // namespace brevilox
