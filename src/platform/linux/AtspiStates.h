#pragma once

#include <atspi/atspi.h>

namespace brevilox {

// State questions about an accessible. On the AT-SPI thread only.
class AtspiStates {
public:
    // The state as libatspi knows it (possibly from its cache); false when it cannot be read.
    static bool has(AtspiAccessible *accessible, AtspiStateType state);
    // The state as the application reports it now, not as libatspi cached it.
    static bool hasFresh(AtspiAccessible *accessible, AtspiStateType state);
    // Editable and not read-only.
    static bool isEditable(AtspiAccessible *accessible);
};

} // namespace brevilox
