#pragma once

#include "platform/Accessibility.h"

#include <atspi/atspi.h>

#include <functional>

namespace brevilox {

class AtspiElement;

// AT-SPI's roles in the capture logic's words. Only what the logic tells apart has a role of its
// own; everything else is `other`.
class AtspiRoleMap {
public:
    // Our role for `role`. `hasState` answers the two states that decide between roles (multi-line
    // text, editable paragraph); it is asked only for the roles that need it, as every answer may
    // cost a message to the application.
    static Accessibility::Role map(AtspiRole role, const std::function<bool(AtspiStateType)> &hasState);

    // The role of `element`, from what it knows of itself; `unknown` when it could not be read. Any
    // thread.
    static Accessibility::Role roleOf(const AtspiElement &element);
};

} // namespace brevilox
