#pragma once

#include <QString>

#include <array>

namespace brevilox {

// The pages of the first-run set-up, in their order (the values are the order).
enum class SetupPage { Welcome = 0, Login, LoggedIn, Accessibility, AccessGranted, TutorialMenuBar, TutorialHighlight, AllSet };

inline constexpr std::array<SetupPage, 8> kSetupPages{
    SetupPage::Welcome,         SetupPage::Login,           SetupPage::LoggedIn,          SetupPage::Accessibility,
    SetupPage::AccessGranted,   SetupPage::TutorialMenuBar, SetupPage::TutorialHighlight, SetupPage::AllSet};

inline constexpr int kSetupPageCount = int(kSetupPages.size());

// The analytics name of a page ("welcome", "logged_in", "all_set"...).
QString setupStepName(SetupPage page);

// The facts that decide which pages a run shows. The two "at start" facts are taken when the window
// is built and never change; the other two are read again at every step.
struct SetupFacts {
    bool isSignedIn = false;
    bool isTrusted = false;
    bool signedInAtStart = false;
    bool trustedAtStart = false;

    static SetupFacts atStart(bool signedIn, bool trusted) { return {signedIn, trusted, signedIn, trusted}; }
    bool operator==(const SetupFacts &) const = default;
};

// What the all-set page asks the window's owner to open once the set-up window has closed.
enum class SetupHandOff { GetStarted, OpenSettings };

} // namespace brevilox
