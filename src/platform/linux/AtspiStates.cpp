#include "platform/linux/AtspiStates.h"

namespace brevilox {

GObjectPtr<AtspiStateSet> AtspiStates::read(AtspiAccessible *accessible)
{
    // Not held in libatspi's cache (the application does not keep it current), the object's last
    // set is refreshed with a GetState of its own before the library asks for the state again:
    // two round trips to the application for one answer. Without a last set it asks once and
    // makes a new one; sets handed out before keep their own reference.
    if (accessible && accessible->states && !(accessible->cached_properties & ATSPI_CACHE_STATES)) {
        g_clear_object(&accessible->states);
    }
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
