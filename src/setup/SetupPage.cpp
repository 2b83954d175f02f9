/*
 * Maps each SetupPage value to its fixed lowercase analytics name.
 */
#include "setup/SetupPage.h"

namespace brevilox {

QString setupStepName(SetupPage page)
{
    switch (page) {
    case SetupPage::Welcome: return QStringLiteral("welcome");
    case SetupPage::Login: return QStringLiteral("login");
    case SetupPage::LoggedIn: return QStringLiteral("logged_in");
    case SetupPage::Accessibility: return QStringLiteral("accessibility");
    case SetupPage::AccessGranted: return QStringLiteral("access_granted");
    case SetupPage::TutorialMenuBar: return QStringLiteral("tutorial_menu_bar");
    case SetupPage::TutorialHighlight: return QStringLiteral("tutorial_highlight");
    case SetupPage::AllSet: return QStringLiteral("all_set");
    }
    // This is reached only for a value outside the enumerators, such as one cast from an int, and
    // gives an empty name.
    return {};
}

} // namespace brevilox
