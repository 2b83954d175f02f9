#pragma once

#include "capture/AccessibilityPaneName.h"
#include "setup/SetupPage.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace brevilox {

// Every platform fact, effect and tunable the set-up flow uses, injected so that the flow runs on
// fakes. Whether someone is signed in may ask the keychain, which can wait: it is a task.
struct SetupEnvironment {
    std::function<QCoro::Task<bool>()> isSignedIn;
    std::function<bool()> isTrusted;
    // Turns the desktop's accessibility on (from the user's click) and opens its settings.
    std::function<void()> openAccessibilitySettings;
    // The current global shortcut as the user reads it.
    std::function<QString()> shortcutDisplay;
    // Records that a page was entered.
    std::function<void(SetupPage)> logStep;
    double pollInterval = 1.0; // seconds between two reads of the trust (not scaled)
    double timeScale = 1.0;    // applied to the check and advance delays
    AccessibilityPaneName paneName = AccessibilityPaneName::current();
};

} // namespace brevilox
