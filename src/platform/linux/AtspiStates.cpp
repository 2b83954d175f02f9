#include "platform/linux/AtspiStates.h"

namespace brevilox {

GObjectPtr<AtspiStateSet> AtspiStates::read(AtspiAccessible *accessible)
{
    return GObjectPtr<AtspiStateSet>(atspi_accessible_get_state_set(accessible));
}

bool AtspiStates::has(AtspiAccessible *accessible, AtspiStateType state)
{
    return contains(read(accessible).get(), state);
}

bool AtspiStates::contains(AtspiStateSet *states, AtspiStateType state)
{
    return states && atspi_state_set_contains(states, state);
}

bool AtspiStates::isEditable(AtspiStateSet *states)
{
    return contains(states, ATSPI_STATE_EDITABLE) && !contains(states, ATSPI_STATE_READ_ONLY);
}

} // namespace brevilox
