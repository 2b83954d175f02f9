#pragma once

namespace brevilox {

// Whether a platform permission the app needs is granted, read afresh on every call.
class PlatformCapabilityGate {
public:
    virtual ~PlatformCapabilityGate() = default;
    virtual bool isGranted() const = 0;
};

} // namespace brevilox
