/*
 * Forwards the permission check to Accessibility and opening the pane to Workspace. Both are held
 * by reference, so they must outlive the gate.
 */
#include "capture/AccessibilityCapabilityGate.h"

namespace brevilox {

AccessibilityCapabilityGate::AccessibilityCapabilityGate(Accessibility &accessibility, Workspace &workspace)
    : m_accessibility(accessibility), m_workspace(workspace)
{
}

bool AccessibilityCapabilityGate::isGranted() const { return m_accessibility.isProcessTrusted(); }

void AccessibilityCapabilityGate::requestAccess()
{
    m_accessibility.requestTrust();
    openSettingsPane();
}

void AccessibilityCapabilityGate::openSettingsPane() { m_workspace.openAccessibilitySettings(); }

} // namespace brevilox
