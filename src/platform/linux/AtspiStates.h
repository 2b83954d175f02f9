#pragma once

#include "platform/linux/GObjectPtr.h"

#include <atspi/atspi.h>

namespace brevilox {

// State questions about an accessible. On the AT-SPI thread only.
//
// libatspi caches states only while its own event loop (atspi_event_main) runs or caching was
// switched on for an application; neither happens here, so every read asks the application and is
// current. One read answers every state question about the moment it was made: ask once, test many.
class AtspiStates {
public:
    // The application's state set for `accessible` now; null when it cannot be read.
    static GObjectPtr<AtspiStateSet> read(AtspiAccessible *accessible);
    // One state, read now; false when it cannot be read.
    static bool has(AtspiAccessible *accessible, AtspiStateType state);
    // Whether `states` holds `state`; false for null.
    static bool contains(AtspiStateSet *states, AtspiStateType state);
    // Editable and not read-only.
    static bool isEditable(AtspiStateSet *states);
};

} // namespace brevilox
