#pragma once

#include "capture/PlatformCapabilityGate.h"
#include "platform/Accessibility.h"
#include "platform/Workspace.h"

namespace brevilox {

// The accessibility permission: asked afresh on every check (no caching, no prompt), so a grant
// made while the app runs is seen at the next check.
class AccessibilityCapabilityGate final : public PlatformCapabilityGate {
public:
    AccessibilityCapabilityGate(Accessibility &accessibility, Workspace &workspace);

    bool isGranted() const override;
    // Asks for the permission with the system's prompt (without waiting for the user), then opens
    // the settings pane, whether or not the permission is already held.
    void requestAccess();
    // Opens the desktop's accessibility settings; the outcome is ignored.
    void openSettingsPane();

private:
    Accessibility &m_accessibility;
    Workspace &m_workspace;
};

} // namespace brevilox
