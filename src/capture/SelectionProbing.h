#pragma once

#include "capture/SelectionProbeResult.h"

#include <QCoro/QCoroTask>

namespace brevilox {

// Reads what is selected in the focused element of the frontmost application. Never fails; a
// probe that has started always finishes, even when its caller lost interest.
class SelectionProbing {
public:
    virtual ~SelectionProbing() = default;
    virtual QCoro::Task<SelectionProbeResult> probe() = 0;
};

} // namespace brevilox
