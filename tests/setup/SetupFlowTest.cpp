/*
 * Table tests for the pure setup logic, with no widgets built. They cover the page order that
 * SetupFlow::next and previous give for all sixteen combinations of the four SetupFacts flags, and
 * the progress dots per page with their spoken name. They also cover each event of the
 * SetupAccessCheck state machine with the decisions it returns, and the highlight demo's loop
 * values at chosen times. The two walking helpers turn each page into one letter, so a whole path
 * compares as a short string.
 */
#include "setup/SetupAccessCheck.h"
#include "setup/SetupFlow.h"
#include "setup/SetupHighlightDemo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace brevilox {
namespace {

using Dot = SetupFlow::Dot;
using Phase = SetupAccessCheck::Phase;
using Decision = SetupAccessCheck::Decision;

// One letter per page: Welcome, Login, loggeD in, Access, Granted, tutorial 1, tutorial 2, End.
char letter(SetupPage page)
{
    // The page's enum value indexes this string directly, so it must lie in 0..7 and the SetupPage
    // order must match the letter order.
    return "WLDAG12E"[int(page)];
}

std::string forwardOrder(const SetupFacts &facts)
{
    std::string order(1, letter(SetupPage::Welcome));
    // The assignment in the condition both steps and stops the loop: next returns nullopt past the
    // last page. The result is the start letter plus one letter per page reached.
    for (std::optional<SetupPage> page = SetupPage::Welcome; (page = SetupFlow::next(*page, facts));) {
        order += letter(*page);
    }
    return order;
}

std::string backwardOrder(const SetupFacts &facts)
{
    std::string order(1, letter(SetupPage::AllSet));
    // Mirrors forwardOrder from AllSet using previous; with every fact true it gives "E21W".
    for (std::optional<SetupPage> page = SetupPage::AllSet; (page = SetupFlow::previous(*page, facts));) {
        order += letter(*page);
    }
    return order;
}

TEST(SetupFlowTest, PagesFollowTheFourFactsInEveryCombination)
{
    struct Row {
        bool signedIn, trusted, signedInAtStart, trustedAtStart;
        const char *forward;
    };
    // Each true flag drops one page: signedIn drops L, trusted drops A, signedInAtStart drops D,
    // and trustedAtStart drops G. Welcome, both tutorials and the end stay in every row, so {true,
    // false, true, false} leaves "WAG12E".
    const Row rows[] = {
        {false, false, false, false, "WLDAG12E"}, {false, false, false, true, "WLDA12E"},
        {false, false, true, false, "WLAG12E"},   {false, false, true, true, "WLA12E"},
        {false, true, false, false, "WLDG12E"},   {false, true, false, true, "WLD12E"},
        {false, true, true, false, "WLG12E"},     {false, true, true, true, "WL12E"},
        {true, false, false, false, "WDAG12E"},   {true, false, false, true, "WDA12E"},
        {true, false, true, false, "WAG12E"},     {true, false, true, true, "WA12E"},
        {true, true, false, false, "WDG12E"},     {true, true, false, true, "WD12E"},
        {true, true, true, false, "WG12E"},       {true, true, true, true, "W12E"},
    };
    for (const Row &row : rows) {
        const SetupFacts facts{row.signedIn, row.trusted, row.signedInAtStart, row.trustedAtStart};
        // Tags any failure in this iteration with the row's expected path, which is unique per
        // row.
        SCOPED_TRACE(row.forward);
        EXPECT_EQ(forwardOrder(facts), row.forward);
        // Back walks the same pages in reverse.
        const std::string forward(row.forward);
        // Requires previous to be the exact inverse of next for the same facts, not just to reach
        // Welcome.
        EXPECT_EQ(backwardOrder(facts), std::string(forward.rbegin(), forward.rend()));
        // Nothing after the end, nothing before the start, and nothing ever leads back to welcome.
        EXPECT_EQ(SetupFlow::next(SetupPage::AllSet, facts), std::nullopt);
        EXPECT_EQ(SetupFlow::previous(SetupPage::Welcome, facts), std::nullopt);
        // This also checks AllSet, whose nullopt differs from Welcome too.
        for (SetupPage page : kSetupPages) {
            EXPECT_NE(SetupFlow::next(page, facts), std::optional(SetupPage::Welcome));
        }
    }
}

TEST(SetupFlowTest, DotsAndTheirAccessibleName)
{
    // Pages come in pairs that share one dot, and Welcome shows no dot as current, so the first
    // dot is Current for both Login and LoggedIn.
    const std::pair<SetupPage, SetupFlow::Dots> table[] = {
        {SetupPage::Welcome, {Dot::Pending, Dot::Pending, Dot::Pending}},
        {SetupPage::Login, {Dot::Current, Dot::Pending, Dot::Pending}},
        {SetupPage::LoggedIn, {Dot::Current, Dot::Pending, Dot::Pending}},
        {SetupPage::Accessibility, {Dot::Done, Dot::Current, Dot::Pending}},
        {SetupPage::AccessGranted, {Dot::Done, Dot::Current, Dot::Pending}},
        {SetupPage::TutorialMenuBar, {Dot::Done, Dot::Done, Dot::Current}},
        {SetupPage::TutorialHighlight, {Dot::Done, Dot::Done, Dot::Current}},
        {SetupPage::AllSet, {Dot::Done, Dot::Done, Dot::Done}},
    };
    for (const auto &[page, dots] : table) {
        EXPECT_EQ(SetupFlow::dots(page), dots) << int(page);
    }
    // The expected names count the dots that are not Pending, out of three. A Current dot counts
    // like a Done one, so {Done, Current, Pending} and {Done, Done, Pending} both read 2 / 3.
    EXPECT_EQ(SetupFlow::accessibleName({Dot::Pending, Dot::Pending, Dot::Pending}), "0 / 3");
    EXPECT_EQ(SetupFlow::accessibleName({Dot::Done, Dot::Current, Dot::Pending}), "2 / 3");
    EXPECT_EQ(SetupFlow::accessibleName({Dot::Done, Dot::Done, Dot::Done}), "3 / 3");
    EXPECT_EQ(SetupFlow::accessibleName({Dot::Done, Dot::Done, Dot::Pending}), "2 / 3");
}

TEST(SetupFlowTest, AccessCheckTransitions)
{
    // Builds a check in the given phase, with the not-yet note shown or hidden.
    const auto state = [](Phase phase, bool notYet = false) { return SetupAccessCheck{phase, notYet}; };
    // The reply expected whenever trust is found in a phase that accepts it: bring the window to
    // the front and start a 1.0 advance timer.
    const SetupAccessCheck::Decisions found{Decision::bringToFront(), Decision::advanceTimer(1.0)};
    struct Row {
        const char *name;
        SetupAccessCheck before;
        // Each row carries its own lambda, which changes the check in place and returns the
        // decisions it asked for.
        std::function<SetupAccessCheck::Decisions(SetupAccessCheck &)> event;
        SetupAccessCheck after;
        SetupAccessCheck::Decisions decisions;
    };
    // In the Checked phase the check ignores requestCheck, checkTimerFired and pollTick; only
    // advanceTimerFired acts there, with advanceNow. A failed timer check falls back to Idle with
    // the note shown. requestCheck from Idle hides the note and asks for a 0.6 check timer.
    const Row rows[] = {
        {"check from idle hides the note", state(Phase::Idle, true), [](auto &c) { return c.requestCheck(); },
         state(Phase::Checking), {Decision::checkTimer(0.6)}},
        {"check while checking", state(Phase::Checking), [](auto &c) { return c.requestCheck(); },
         state(Phase::Checking), {}},
        {"check when checked", state(Phase::Checked), [](auto &c) { return c.requestCheck(); }, state(Phase::Checked), {}},
        {"timer, trusted", state(Phase::Checking), [](auto &c) { return c.checkTimerFired(true); },
         state(Phase::Checked), found},
        {"timer, not trusted", state(Phase::Checking), [](auto &c) { return c.checkTimerFired(false); },
         state(Phase::Idle, true), {}},
        {"late timer after the poll passed", state(Phase::Checked), [](auto &c) { return c.checkTimerFired(true); },
         state(Phase::Checked), {}},
        {"timer when idle", state(Phase::Idle, true), [](auto &c) { return c.checkTimerFired(false); },
         state(Phase::Idle, true), {}},
        {"poll finds trust while idle", state(Phase::Idle, true), [](auto &c) { return c.pollTick(true); },
         state(Phase::Checked), found},
        {"poll finds trust while checking", state(Phase::Checking), [](auto &c) { return c.pollTick(true); },
         state(Phase::Checked), found},
        {"poll when checked", state(Phase::Checked), [](auto &c) { return c.pollTick(true); }, state(Phase::Checked), {}},
        {"poll without trust", state(Phase::Checking), [](auto &c) { return c.pollTick(false); },
         state(Phase::Checking), {}},
        {"advance timer when checked", state(Phase::Checked), [](auto &c) { return c.advanceTimerFired(); },
         state(Phase::Checked), {Decision::advanceNow()}},
        {"advance timer when idle", state(Phase::Idle), [](auto &c) { return c.advanceTimerFired(); },
         state(Phase::Idle), {}},
        {"advance timer while checking", state(Phase::Checking), [](auto &c) { return c.advanceTimerFired(); },
         state(Phase::Checking), {}},
    };
    for (const Row &row : rows) {
        // Copied, so each row starts from its own before state and the table stays const.
        SetupAccessCheck check = row.before;
        EXPECT_EQ(row.event(check), row.decisions) << row.name;
        EXPECT_EQ(check, row.after) << row.name;
    }
}

TEST(SetupFlowTest, DemonstrationTimingAtItsBoundaries)
{
    struct Row {
        double t, selection, iconScale;
    };
    // Rows give (t, selection, iconScale). Selection rises from 0 at 0.6 to 1 at 1.8, and 0.9
    // expects 0.125 rather than the linear 0.25, so the ramp is eased. The icon overshoots to 1.12
    // at 2.04 and settles at 1 by 2.2, and both values fall back to 0 from 3.8 to 4.2. Times below
    // zero give 0. 4.2 + 1.2 matches 1.2, so the loop repeats every 4.2.
    const Row rows[] = {
        {0.0, 0, 0},    {0.6, 0, 0},     {1.2, 0.5, 0}, {1.8, 1, 0},   {2.04, 1, 1.12}, {2.2, 1, 1},
        {3.0, 1, 1},    {3.8, 1, 1},     {4.0, 0.5, 0.5}, {4.2, 0, 0}, {-0.1, 0, 0},    {-3.0, 0, 0},
        {4.2 + 1.2, 0.5, 0}, {0.9, 0.125, 0}, {2.12, 1, 1.06},
    };
    for (const Row &row : rows) {
        const auto state = SetupHighlightDemo::loopState(row.t);
        // A tolerance is needed because the eased values come from floating arithmetic.
        EXPECT_NEAR(state.selection, row.selection, 1e-6) << row.t;
        EXPECT_NEAR(state.iconScale, row.iconScale, 1e-6) << row.t;
    }
}

} // namespace
} // namespace brevilox
