#pragma once

#include <QString>

namespace brevilox {

// Raw facts about the machine, as the system reports them; empty when unknown. The device identity
// decides the fallbacks.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    virtual QString hardwareModel() const = 0;  // e.g. the firmware's product name
    virtual QString osName() const = 0;         // e.g. "Debian GNU/Linux"
    virtual QString osVersion() const = 0;      // e.g. "12"
    virtual QString kernelVersion() const = 0;  // e.g. "6.1.0-18-amd64"
};

} // namespace brevilox
