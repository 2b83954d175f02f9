#include "setup/SetupFlow.h"

namespace brevilox {

bool SetupFlow::isShown(SetupPage page, const SetupFacts &facts)
{
    switch (page) {
    case SetupPage::login: return !facts.isSignedIn;
    case SetupPage::loggedIn: return !facts.signedInAtStart;
    case SetupPage::accessibility: return !facts.isTrusted;
    case SetupPage::accessGranted: return !facts.trustedAtStart;
    default: return true;
    }
}

std::optional<SetupPage> SetupFlow::next(SetupPage page, const SetupFacts &facts)
{
    for (int i = int(page) + 1; i < kSetupPageCount; ++i) {
        if (isShown(kSetupPages[i], facts)) {
            return kSetupPages[i];
        }
    }
    return std::nullopt;
}

std::optional<SetupPage> SetupFlow::previous(SetupPage page, const SetupFacts &facts)
{
    for (int i = int(page) - 1; i >= 0; --i) {
        if (kSetupPages[i] == SetupPage::welcome || isShown(kSetupPages[i], facts)) {
            return kSetupPages[i];
        }
    }
    return std::nullopt;
}

SetupFlow::Dots SetupFlow::dots(SetupPage page)
{
    using D = Dot;
    switch (page) {
    case SetupPage::welcome: return {D::pending, D::pending, D::pending};
    case SetupPage::login:
    case SetupPage::loggedIn: return {D::current, D::pending, D::pending};
    case SetupPage::accessibility:
    case SetupPage::accessGranted: return {D::done, D::current, D::pending};
    case SetupPage::tutorialMenuBar:
    case SetupPage::tutorialHighlight: return {D::done, D::done, D::current};
    case SetupPage::allSet: return {D::done, D::done, D::done};
    }
    return {D::pending, D::pending, D::pending};
}

QString SetupFlow::accessibleName(const Dots &dots)
{
    int position = 0;
    for (int i = 0; i < int(dots.size()); ++i) {
        if (dots[i] == Dot::current) {
            position = i + 1;
            break;
        }
    }
    if (position == 0) {
        for (int i = int(dots.size()) - 1; i >= 0; --i) {
            if (dots[i] == Dot::done) {
                position = i + 1;
                break;
            }
        }
    }
    return QStringLiteral("%1 / %2").arg(position).arg(dots.size());
}

} // namespace brevilox
