// The hotkey as a user presses it on the real desktop: real key events (xdotool, through XTest) reach
// our passive grab, the panel opens over our GTK (and our Qt) target and reads its selection. While the keys are
// down the grab takes the focus from the target, so these runs show when the capture reads and
// whether it ever types a key into the target.
#include "core/i18n/Localization.h"
#include "platform/linux/DesktopPanelGraph.h"
#include "support/CoroutineTestHelpers.h"
#include "support/LogCapture.h"
#include "support/TargetAppProcess.h"

#include <QLoggingCategory>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevilox;
using test::await;
using test::TargetAppProcess;
using test::Toolkit;

namespace {

// Turns every area's log on, as a user's bug report would (QT_LOGGING_RULES="brevilox.*=true").
struct VerboseLog {
    VerboseLog() { QLoggingCategory::setFilterRules(QStringLiteral("brevilox.*=true")); }
    ~VerboseLog() { QLoggingCategory::setFilterRules(QString()); }
};

// The application's capture and panel graph, with the hotkey registered (Ctrl+Alt+M).
class HotkeyCaptureDesktopTest : public ::testing::TestWithParam<Toolkit>, protected test::DesktopPanelGraph {
protected:
    HotkeyCaptureDesktopTest() : DesktopPanelGraph("session-token") {}

    void SetUp() override
    {
        if (TargetAppProcess::program(GetParam()).isEmpty()) {
            GTEST_SKIP() << "this build has no GTK target (gtk+-3.0 missing)";
        }
        ASSERT_TRUE(source.isValid());
        QObject::connect(&controller, &PanelController::panelShown, [this](quint64) { ++shows; });
        ASSERT_TRUE(hotkey.registerShortcut());
    }

    // Brings the target to the front with everything in its focused field selected.
    void selectAllIn(TargetAppProcess &target, const QString &selected)
    {
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"windowactivate", "--sync", QString::number(target.windowId())}));
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+a"}));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const AccessibleElementPtr element = await(accessibility.focusedElement());
            return element && await(accessibility.selectedText(element)) == selected;
        }, 10000));
    }

    // Presses the hotkey, holds it for `hold` and lets go, as a user's hand would.
    static void pressHotkey(std::chrono::milliseconds hold)
    {
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"keydown", "ctrl+alt+m"}));
        QTest::qWait(int(hold.count()));
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"keyup", "m", "alt", "ctrl"}));
    }

    bool waitForShows(int count) { return QTest::qWaitFor([&] { return shows >= count; }, 10000); }

    int shows = 0;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Toolkits, HotkeyCaptureDesktopTest, ::testing::Values(Toolkit::Gtk, Toolkit::Qt),
                         [](const auto &info) { return std::string(TargetAppProcess::name(info.param)); });

// The grab's focus loss is over before the read: the selection comes over accessibility, no key is
// posted, and the log tells the path and its timings without the text.
TEST_P(HotkeyCaptureDesktopTest, HotkeyCaptureInAnEditorReadsOverAccessibilityAndPostsNoKey)
{
    TargetAppProcess target({"--focus", "editor", "--text", "Quietly selected words"}, GetParam());
    ASSERT_TRUE(target.isReady());
    selectAllIn(target, "Quietly selected words");

    test::LogCapture log;
    const VerboseLog verbose;
    pressHotkey(std::chrono::milliseconds(30));
    ASSERT_TRUE(waitForShows(1));

    ASSERT_TRUE(model.captured());
    EXPECT_EQ(model.captured()->text, "Quietly selected words");
    EXPECT_EQ(model.captured()->source, CapturedText::Source::Accessibility);
    EXPECT_EQ(keyboard.posted, 0);

    const std::string printed = log.text();
    EXPECT_NE(printed.find("capture: accessibility path"), std::string::npos) << printed;
    EXPECT_NE(printed.find(" ms"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Quietly"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("session-token"), std::string::npos) << printed;
}

TEST_P(HotkeyCaptureDesktopTest, HotkeyInAPasswordFieldPostsNoKeyAndTheRefusalShows)
{
    TargetAppProcess target({"--password", "--text", "hunter2"}, GetParam());
    ASSERT_TRUE(target.isReady());
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"windowactivate", "--sync", QString::number(target.windowId())}));
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+a"}));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const AccessibleElementPtr element = await(accessibility.focusedElement());
        return element && await(accessibility.role(element)) == Accessibility::Role::PasswordField;
    }, 10000));

    test::LogCapture log;
    const VerboseLog verbose;
    pressHotkey(std::chrono::milliseconds(30));
    ASSERT_TRUE(waitForShows(1));
    QTest::qWait(300); // a late copy would come within this

    EXPECT_EQ(keyboard.posted, 0);
    EXPECT_FALSE(model.captured());
    EXPECT_EQ(model.refusalMessage(), localized(QStringLiteral("mac.panel.passwordField")));
    EXPECT_EQ(log.text().find("hunter2"), std::string::npos);
}

// A focused button holds no text: the panel opens empty at once, and no copy is posted to it.
TEST_P(HotkeyCaptureDesktopTest, HotkeyOnAButtonPostsNoKey)
{
    TargetAppProcess target({"--focus", "button", "--text", "not on a button"}, GetParam());
    ASSERT_TRUE(target.isReady());
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"windowactivate", "--sync", QString::number(target.windowId())}));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const AccessibleElementPtr element = await(accessibility.focusedElement());
        return element && accessibility.holdsNoText(element);
    }, 10000));

    pressHotkey(std::chrono::milliseconds(30));
    ASSERT_TRUE(waitForShows(1));
    QTest::qWait(300); // a late copy would come within this

    EXPECT_EQ(keyboard.posted, 0);
    EXPECT_FALSE(model.captured());
}

// However long the hotkey is held: one press, one panel, with the selection.
TEST_P(HotkeyCaptureDesktopTest, HeldHotkeyOpensOnePanelWithTheSelection)
{
    TargetAppProcess target({"--focus", "editor", "--text", "Held words"}, GetParam());
    ASSERT_TRUE(target.isReady());
    for (const int holdMs : {100, 300, 600, 1000, 2000}) {
        SCOPED_TRACE(holdMs);
        selectAllIn(target, "Held words");
        const int showsBefore = shows;
        const int pressesBefore = presses;
        pressHotkey(std::chrono::milliseconds(holdMs));
        ASSERT_TRUE(waitForShows(showsBefore + 1));
        QTest::qWait(300); // a second panel would open within this
        EXPECT_EQ(presses - pressesBefore, 1);
        EXPECT_EQ(shows - showsBefore, 1);
        ASSERT_TRUE(model.captured());
        EXPECT_EQ(model.captured()->text, "Held words");
        EXPECT_EQ(keyboard.posted, 0);
        controller.close();
    }
}
