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
    return "WLDAG12E"[int(page)];
}

std::string forwardOrder(const SetupFacts &facts)
{
    std::string order(1, letter(SetupPage::welcome));
    for (std::optional<SetupPage> page = SetupPage::welcome; (page = SetupFlow::next(*page, facts));) {
        order += letter(*page);
    }
    return order;
}

std::string backwardOrder(const SetupFacts &facts)
{
    std::string order(1, letter(SetupPage::allSet));
    for (std::optional<SetupPage> page = SetupPage::allSet; (page = SetupFlow::previous(*page, facts));) {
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
        SCOPED_TRACE(row.forward);
        EXPECT_EQ(forwardOrder(facts), row.forward);
        // Back walks the same pages in reverse.
        const std::string forward(row.forward);
        EXPECT_EQ(backwardOrder(facts), std::string(forward.rbegin(), forward.rend()));
        // Nothing after the end, nothing before the start, and nothing ever leads back to welcome.
        EXPECT_EQ(SetupFlow::next(SetupPage::allSet, facts), std::nullopt);
        EXPECT_EQ(SetupFlow::previous(SetupPage::welcome, facts), std::nullopt);
        for (SetupPage page : kSetupPages) {
            EXPECT_NE(SetupFlow::next(page, facts), std::optional(SetupPage::welcome));
        }
    }
}

TEST(SetupFlowTest, DotsAndTheirAccessibleName)
{
    const std::pair<SetupPage, SetupFlow::Dots> table[] = {
        {SetupPage::welcome, {Dot::pending, Dot::pending, Dot::pending}},
        {SetupPage::login, {Dot::current, Dot::pending, Dot::pending}},
        {SetupPage::loggedIn, {Dot::current, Dot::pending, Dot::pending}},
        {SetupPage::accessibility, {Dot::done, Dot::current, Dot::pending}},
        {SetupPage::accessGranted, {Dot::done, Dot::current, Dot::pending}},
        {SetupPage::tutorialMenuBar, {Dot::done, Dot::done, Dot::current}},
        {SetupPage::tutorialHighlight, {Dot::done, Dot::done, Dot::current}},
        {SetupPage::allSet, {Dot::done, Dot::done, Dot::done}},
    };
    for (const auto &[page, dots] : table) {
        EXPECT_EQ(SetupFlow::dots(page), dots) << int(page);
    }
    EXPECT_EQ(SetupFlow::accessibleName({Dot::pending, Dot::pending, Dot::pending}), "0 / 3");
    EXPECT_EQ(SetupFlow::accessibleName({Dot::done, Dot::current, Dot::pending}), "2 / 3");
    EXPECT_EQ(SetupFlow::accessibleName({Dot::done, Dot::done, Dot::done}), "3 / 3");
    EXPECT_EQ(SetupFlow::accessibleName({Dot::done, Dot::done, Dot::pending}), "2 / 3");
}

TEST(SetupFlowTest, AccessCheckTransitions)
{
    const auto state = [](Phase phase, bool notYet = false) { return SetupAccessCheck{phase, notYet}; };
    const SetupAccessCheck::Decisions found{Decision::bringToFront(), Decision::advanceTimer(1.0)};
    struct Row {
        const char *name;
        SetupAccessCheck before;
        std::function<SetupAccessCheck::Decisions(SetupAccessCheck &)> event;
        SetupAccessCheck after;
        SetupAccessCheck::Decisions decisions;
    };
    const Row rows[] = {
        {"check from idle hides the note", state(Phase::idle, true), [](auto &c) { return c.requestCheck(); },
         state(Phase::checking), {Decision::checkTimer(0.6)}},
        {"check while checking", state(Phase::checking), [](auto &c) { return c.requestCheck(); },
         state(Phase::checking), {}},
        {"check when checked", state(Phase::checked), [](auto &c) { return c.requestCheck(); }, state(Phase::checked), {}},
        {"timer, trusted", state(Phase::checking), [](auto &c) { return c.checkTimerFired(true); },
         state(Phase::checked), found},
        {"timer, not trusted", state(Phase::checking), [](auto &c) { return c.checkTimerFired(false); },
         state(Phase::idle, true), {}},
        {"late timer after the poll passed", state(Phase::checked), [](auto &c) { return c.checkTimerFired(true); },
         state(Phase::checked), {}},
        {"timer when idle", state(Phase::idle, true), [](auto &c) { return c.checkTimerFired(false); },
         state(Phase::idle, true), {}},
        {"poll finds trust while idle", state(Phase::idle, true), [](auto &c) { return c.pollTick(true); },
         state(Phase::checked), found},
        {"poll finds trust while checking", state(Phase::checking), [](auto &c) { return c.pollTick(true); },
         state(Phase::checked), found},
        {"poll when checked", state(Phase::checked), [](auto &c) { return c.pollTick(true); }, state(Phase::checked), {}},
        {"poll without trust", state(Phase::checking), [](auto &c) { return c.pollTick(false); },
         state(Phase::checking), {}},
        {"advance timer when checked", state(Phase::checked), [](auto &c) { return c.advanceTimerFired(); },
         state(Phase::checked), {Decision::advanceNow()}},
        {"advance timer when idle", state(Phase::idle), [](auto &c) { return c.advanceTimerFired(); },
         state(Phase::idle), {}},
        {"advance timer while checking", state(Phase::checking), [](auto &c) { return c.advanceTimerFired(); },
         state(Phase::checking), {}},
    };
    for (const Row &row : rows) {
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
    const Row rows[] = {
        {0.0, 0, 0},    {0.6, 0, 0},     {1.2, 0.5, 0}, {1.8, 1, 0},   {2.04, 1, 1.12}, {2.2, 1, 1},
        {3.0, 1, 1},    {3.8, 1, 1},     {4.0, 0.5, 0.5}, {4.2, 0, 0}, {-0.1, 0, 0},    {-3.0, 0, 0},
        {4.2 + 1.2, 0.5, 0}, {0.9, 0.125, 0}, {2.12, 1, 1.06},
    };
    for (const Row &row : rows) {
        const auto state = SetupHighlightDemo::loopState(row.t);
        EXPECT_NEAR(state.selection, row.selection, 1e-6) << row.t;
        EXPECT_NEAR(state.iconScale, row.iconScale, 1e-6) << row.t;
    }
}

} // namespace
} // namespace brevilox
