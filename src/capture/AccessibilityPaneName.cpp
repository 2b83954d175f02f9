/*
 * Each accessor passes one fixed key, all under the "mac." prefix, to localized and returns its
 * result. Nothing is cached, so every call looks the text up again.
 */
#include "capture/AccessibilityPaneName.h"

#include "core/i18n/Localization.h"

namespace brevilox {

QString AccessibilityPaneName::menuAllowAccessibility() const { return localized(QStringLiteral("mac.menu.allowAccessibility")); }
QString AccessibilityPaneName::wallPermissionDescription() const { return localized(QStringLiteral("mac.wall.permission.description")); }
QString AccessibilityPaneName::setupAccessTitle() const { return localized(QStringLiteral("mac.setup.access.title")); }
QString AccessibilityPaneName::setupAccessDescription() const { return localized(QStringLiteral("mac.setup.access.description")); }
QString AccessibilityPaneName::setupAccessStep1() const { return localized(QStringLiteral("mac.setup.access.step1")); }

} // namespace brevilox
