#include "capture/AccessibilityCapabilityGate.h"
#include "capture/AccessibilityPaneName.h"
#include "core/i18n/Localization.h"

#include "fakes/FakeAccessibility.h"
#include "fakes/FakeWorkspace.h"

#include <gtest/gtest.h>

namespace brevilox {
namespace {

TEST(AccessibilityCapabilityGateTest, TrustIsReadAfreshOnEveryCheck)
{
    test::FakeAccessibility accessibility;
    test::FakeWorkspace workspace;
    AccessibilityCapabilityGate gate(accessibility, workspace);
    accessibility.trusted = false;
    EXPECT_FALSE(gate.isGranted());
    accessibility.trusted = true; // granted in the settings meanwhile
    EXPECT_TRUE(gate.isGranted());
    EXPECT_EQ(accessibility.trustRequests, 0); // checking never prompts
}

TEST(AccessibilityCapabilityGateTest, RequestingPromptsThenOpensTheSettingsEvenWhenTrusted)
{
    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted);
        test::FakeAccessibility accessibility;
        accessibility.trusted = trusted;
        test::FakeWorkspace workspace;
        workspace.settingsResult = false; // the outcome is ignored
        AccessibilityCapabilityGate gate(accessibility, workspace);
        gate.requestAccess();
        EXPECT_EQ(accessibility.trustRequests, 1);
        EXPECT_EQ(workspace.settingsOpened, 1);
        gate.openSettingsPane();
        EXPECT_EQ(workspace.settingsOpened, 2);
    }
}

TEST(AccessibilityPaneNameTest, TextsUseTheKeysOfTheirWording)
{
    const AccessibilityPaneName accessibility = AccessibilityPaneName::current();

    struct Case {
        QString (AccessibilityPaneName::*text)() const;
        const char *key;
    };
    const Case cases[] = {
        {&AccessibilityPaneName::menuAllowAccessibility, "mac.menu.allowAccessibility"},
        {&AccessibilityPaneName::wallPermissionDescription, "mac.wall.permission.description"},
        {&AccessibilityPaneName::setupAccessTitle, "mac.setup.access.title"},
        {&AccessibilityPaneName::setupAccessDescription, "mac.setup.access.description"},
        {&AccessibilityPaneName::setupAccessStep1, "mac.setup.access.step1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ((accessibility.*c.text)(), localized(QString::fromLatin1(c.key)));
    }
}

} // namespace
} // namespace brevilox
