#pragma once

#include <vector>

namespace brevilox {

// The state of the permission page's check: a Check button, a trust poll and two short timers.
// Each transition changes the value and returns what its owner must then do, in order.
struct SetupAccessCheck {
    enum class Phase { Idle, Checking, Checked };

    struct Decision {
        enum class Kind { StartCheckTimer, StartAdvanceTimer, BringWindowToFront, Advance };
        Kind kind;
        double seconds = 0; // for the two timers

        static Decision checkTimer(double s) { return {Kind::StartCheckTimer, s}; }
        static Decision advanceTimer(double s) { return {Kind::StartAdvanceTimer, s}; }
        static Decision bringToFront() { return {Kind::BringWindowToFront, 0}; }
        static Decision advanceNow() { return {Kind::Advance, 0}; }
        bool operator==(const Decision &) const = default;
    };
    using Decisions = std::vector<Decision>;

    static constexpr double kCheckDelay = 0.6;
    static constexpr double kAdvanceDelay = 1.0;

    Phase phase = Phase::Idle;
    bool showsNotYet = false;

    Decisions requestCheck();
    Decisions checkTimerFired(bool isTrusted);
    Decisions pollTick(bool isTrusted);
    Decisions advanceTimerFired() const;
    void reset() { *this = SetupAccessCheck(); }

    bool operator==(const SetupAccessCheck &) const = default;
};

} // namespace brevilox
