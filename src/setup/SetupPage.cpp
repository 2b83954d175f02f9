#include "setup/SetupPage.h"

namespace brevilox {

QString setupStepName(SetupPage page)
{
    switch (page) {
    case SetupPage::welcome: return QStringLiteral("welcome");
    case SetupPage::login: return QStringLiteral("login");
    case SetupPage::loggedIn: return QStringLiteral("logged_in");
    case SetupPage::accessibility: return QStringLiteral("accessibility");
    case SetupPage::accessGranted: return QStringLiteral("access_granted");
    case SetupPage::tutorialMenuBar: return QStringLiteral("tutorial_menu_bar");
    case SetupPage::tutorialHighlight: return QStringLiteral("tutorial_highlight");
    case SetupPage::allSet: return QStringLiteral("all_set");
    }
    return {};
}

} // namespace brevilox
