/*
 * Steps the check through Idle, Checking and Checked, and each call returns the owner's next
 * actions in order. A Check press starts a delay timer. Either that timer firing while trusted or
 * a trusted poll reaches Checked, which brings the window forward and schedules the advance; the
 * advance acts only while Checked.
 */
#include "setup/SetupAccessCheck.h"

namespace brevilox {

SetupAccessCheck::Decisions SetupAccessCheck::requestCheck()
{
    if (phase != Phase::Idle) {
        return {};
    }
    phase = Phase::Checking;
    showsNotYet = false;
    return {Decision::checkTimer(kCheckDelay)};
}

SetupAccessCheck::Decisions SetupAccessCheck::checkTimerFired(bool isTrusted)
{
    if (phase != Phase::Checking) {
        return {};
    }
    showsNotYet = !isTrusted;
    if (!isTrusted) {
        phase = Phase::Idle;
        return {};
    }
    phase = Phase::Checked;
    return {Decision::bringToFront(), Decision::advanceTimer(kAdvanceDelay)};
}

SetupAccessCheck::Decisions SetupAccessCheck::pollTick(bool isTrusted)
{
    // A poll can overtake a pending check timer, and once Checked that timer's firing returns
    // nothing.
    if (!isTrusted || phase == Phase::Checked) {
        return {};
    }
    phase = Phase::Checked;
    showsNotYet = false;
    return {Decision::bringToFront(), Decision::advanceTimer(kAdvanceDelay)};
}

SetupAccessCheck::Decisions SetupAccessCheck::advanceTimerFired() const
{
    if (phase != Phase::Checked) {
        return {};
    }
    return {Decision::advanceNow()};
}

} // namespace brevilox
