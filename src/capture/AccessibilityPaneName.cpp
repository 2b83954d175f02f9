#include "capture/AccessibilityPaneName.h"

#include "core/Localization.h"

namespace brevilox {

AccessibilityPaneName AccessibilityPaneName::current() { return Value::accessibility; }

QString AccessibilityPaneName::text(const char *key) const
{
    QString fullKey = QString::fromLatin1(key);
    if (m_value == Value::deviceControl) {
        fullKey += QStringLiteral(".macos27");
    }
    return localized(fullKey);
}

QString AccessibilityPaneName::menuAllowAccessibility() const { return text("mac.menu.allowAccessibility"); }
QString AccessibilityPaneName::wallPermissionDescription() const { return text("mac.wall.permission.description"); }
QString AccessibilityPaneName::setupAccessTitle() const { return text("mac.setup.access.title"); }
QString AccessibilityPaneName::setupAccessDescription() const { return text("mac.setup.access.description"); }
QString AccessibilityPaneName::setupAccessStep1() const { return text("mac.setup.access.step1"); }

} // namespace brevilox
