#include "setup/SetupAccessCheck.h"

namespace brevilox {

SetupAccessCheck::Decisions SetupAccessCheck::requestCheck()
{
    if (phase != Phase::idle) {
        return {};
    }
    phase = Phase::checking;
    showsNotYet = false;
    return {Decision::checkTimer(kCheckDelay)};
}

SetupAccessCheck::Decisions SetupAccessCheck::checkTimerFired(bool isTrusted)
{
    if (phase != Phase::checking) {
        return {};
    }
    showsNotYet = !isTrusted;
    if (!isTrusted) {
        phase = Phase::idle;
        return {};
    }
    phase = Phase::checked;
    return {Decision::bringToFront(), Decision::advanceTimer(kAdvanceDelay)};
}

SetupAccessCheck::Decisions SetupAccessCheck::pollTick(bool isTrusted)
{
    if (!isTrusted || phase == Phase::checked) {
        return {};
    }
    phase = Phase::checked;
    showsNotYet = false;
    return {Decision::bringToFront(), Decision::advanceTimer(kAdvanceDelay)};
}

SetupAccessCheck::Decisions SetupAccessCheck::advanceTimerFired() const
{
    if (phase != Phase::checked) {
        return {};
    }
    return {Decision::advanceNow()};
}

} // namespace brevilox
