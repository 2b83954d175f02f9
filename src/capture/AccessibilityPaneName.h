#pragma once

#include <QString>

namespace brevilox {

// The permission texts that name the system's accessibility settings. On Linux they always say
// "accessibility"; views reach them through the value `current()` hands out.
class AccessibilityPaneName {
public:
    // The wording of the running system.
    static AccessibilityPaneName current() { return {}; }

    // The five permission texts, localized in the language in force.
    QString menuAllowAccessibility() const;
    QString wallPermissionDescription() const;
    QString setupAccessTitle() const;
    QString setupAccessDescription() const;
    QString setupAccessStep1() const;
};

} // namespace brevilox
