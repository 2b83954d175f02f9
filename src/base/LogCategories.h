#pragma once

#include <QLoggingCategory>

// One logging category per area, so that QT_LOGGING_RULES turns areas on and off
// ("brevilox.capture.debug=true", "brevilox.*.warning=false"). Every line the program prints goes
// through one of these; nothing secret (tokens, callback addresses, captured text) is ever logged.
namespace brevilox {
Q_DECLARE_LOGGING_CATEGORY(lcCore)
Q_DECLARE_LOGGING_CATEGORY(lcCapture)
Q_DECLARE_LOGGING_CATEGORY(lcPanel)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcShell)
Q_DECLARE_LOGGING_CATEGORY(lcSetup)
} // namespace brevilox
