#pragma once

#include "capture/PlatformCapabilityGate.h"

namespace brevilox::test {

// A permission gate that answers what the test sets (granted unless told otherwise).
class FakeCapabilityGate final : public PlatformCapabilityGate {
public:
    bool isGranted() const override { return granted; }
    bool granted = true;
};

} // namespace brevilox::test
