/*
 * Holds the pure page rules over the ordered kSetupPages. next and previous walk that list from a
 * page's enum value used as its index, and skip the pages that isShown hides for the run's facts.
 * dots and accessibleName map a page to the header's three step dots and their spoken position.
 */
#include "setup/SetupFlow.h"

namespace brevilox {

bool SetupFlow::isShown(SetupPage page, const SetupFacts &facts)
{
    switch (page) {
    // Signing in during the run hides Login but still shows LoggedIn, because that page asks
    // whether the user was signed in at start.
    case SetupPage::Login: return !facts.isSignedIn;
    case SetupPage::LoggedIn: return !facts.signedInAtStart;
    case SetupPage::Accessibility: return !facts.isTrusted;
    case SetupPage::AccessGranted: return !facts.trustedAtStart;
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
        if (kSetupPages[i] == SetupPage::Welcome || isShown(kSetupPages[i], facts)) {
            return kSetupPages[i];
        }
    }
    return std::nullopt;
}

SetupFlow::Dots SetupFlow::dots(SetupPage page)
{
    using D = Dot;
    switch (page) {
    case SetupPage::Welcome: return {D::Pending, D::Pending, D::Pending};
    case SetupPage::Login:
    case SetupPage::LoggedIn: return {D::Current, D::Pending, D::Pending};
    case SetupPage::Accessibility:
    case SetupPage::AccessGranted: return {D::Done, D::Current, D::Pending};
    case SetupPage::TutorialMenuBar:
    case SetupPage::TutorialHighlight: return {D::Done, D::Done, D::Current};
    case SetupPage::AllSet: return {D::Done, D::Done, D::Done};
    }
    return {D::Pending, D::Pending, D::Pending};
}

QString SetupFlow::accessibleName(const Dots &dots)
{
    int position = 0;
    for (int i = 0; i < int(dots.size()); ++i) {
        if (dots[i] == Dot::Current) {
            position = i + 1;
            break;
        }
    }
    // With no current dot, the last done dot gives the position: all-set's three done dots read 3
    // / 3, and welcome's three pending dots read 0 / 3.
    if (position == 0) {
        for (int i = int(dots.size()) - 1; i >= 0; --i) {
            if (dots[i] == Dot::Done) {
                position = i + 1;
                break;
            }
        }
    }
    return QStringLiteral("%1 / %2").arg(position).arg(dots.size());
}

} // namespace brevilox
