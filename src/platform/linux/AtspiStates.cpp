#include "platform/linux/AtspiStates.h"

#include "platform/linux/GObjectPtr.h"

namespace brevilox {

bool AtspiStates::has(AtspiAccessible *accessible, AtspiStateType state)
{
    const GObjectPtr<AtspiStateSet> states(atspi_accessible_get_state_set(accessible));
    return states && atspi_state_set_contains(states.get(), state);
}

bool AtspiStates::hasFresh(AtspiAccessible *accessible, AtspiStateType state)
{
    atspi_accessible_clear_cache(accessible);
    return has(accessible, state);
}

bool AtspiStates::isEditable(AtspiAccessible *accessible)
{
    return has(accessible, ATSPI_STATE_EDITABLE) && !has(accessible, ATSPI_STATE_READ_ONLY);
}

} // namespace brevilox
