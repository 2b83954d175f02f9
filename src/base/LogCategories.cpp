/*
 * Defines the logging categories; each one shows info messages and above by default, and debug
 * only when a rule enables it.
 */
#include "base/LogCategories.h"

namespace brevilox {
Q_LOGGING_CATEGORY(lcCore, "brevilox.core", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCapture, "brevilox.capture", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPanel, "brevilox.panel", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "brevilox.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShell, "brevilox.shell", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSetup, "brevilox.setup", QtInfoMsg)
} // namespace brevilox
