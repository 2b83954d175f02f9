#pragma once

#include <memory>

namespace brevilox {

// An opaque handle to one element of another application's accessibility tree (on Linux an AT-SPI
// accessible). Logic never looks inside: it only passes handles back to `Accessibility`. Holding the
// pointer keeps the element's reference alive, as a captured record must.
class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;

protected:
    AccessibleElement() = default;
    AccessibleElement(const AccessibleElement &) = default;
    AccessibleElement &operator=(const AccessibleElement &) = default;
};

// Empty means "no element".
using AccessibleElementPtr = std::shared_ptr<AccessibleElement>;

} // namespace brevilox
