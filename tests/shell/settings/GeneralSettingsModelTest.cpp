/*
 * Tests GeneralSettingsModel's rules for recording a global shortcut, resetting it, the
 * selection-icon switch and launch at login. RecordingHost stands in for both hosts: it logs each
 * shortcut call in order, and it can refuse every chord or keep the icon off. A recording begins
 * with "suspend"; a recording that ends with a valid chord logs "update <symbols>", and one that
 * ends by cancelling or with a taken chord logs "resume". A key that leaves recording running logs
 * nothing more.
 */
#include "shell/settings/GeneralSettingsModel.h"

#include "core/i18n/Localization.h"
#include "fakes/FakeLoginItem.h"
#include "shell/lifecycle/SelectionIconHost.h"
#include "shell/settings/ShortcutHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace brevilox::test {
namespace {

using Shortcut = HotkeyManager::Shortcut;
// Named modifier sets that keep the case table short.
constexpr Qt::KeyboardModifiers none{};
constexpr Qt::KeyboardModifiers ctrl{Qt::ControlModifier};
constexpr Qt::KeyboardModifiers alt{Qt::AltModifier};
constexpr Qt::KeyboardModifiers shift{Qt::ShiftModifier};
constexpr Qt::KeyboardModifiers super{Qt::MetaModifier};

// The coordinator's side as the model sees it: what it was asked, and which chords it refuses.
class RecordingHost final : public QObject, public ShortcutHost, public SelectionIconHost {
public:
    Shortcut currentShortcut() const override { return current; }
    bool updateShortcut(const Shortcut &shortcut) override
    {
        calls << QStringLiteral("update ") + shortcut.display;
        if (refuseAll) {
            return false;
        }
        current = shortcut;
        return true;
    }
    void suspendHotkey() override { calls << QStringLiteral("suspend"); }
    void resumeHotkey() override { calls << QStringLiteral("resume"); }
    bool showsSelectionIcon() const override { return icon; }
    // With iconStaysOff set, a request to show the icon is not kept, like a host that cannot show
    // it.
    void setShowsSelectionIcon(bool shows) override { icon = shows && !iconStaysOff; }

    // refuseAll makes updateShortcut log the chord but return false and leave current unchanged.
    Shortcut current;
    bool refuseAll = false;
    bool icon = true;
    bool iconStaysOff = false;
    QStringList calls;
};

class GeneralSettingsModelTest : public ::testing::Test {
protected:
    // Held by pointer so a test can destroy the host while the model still lives.
    std::unique_ptr<RecordingHost> host = std::make_unique<RecordingHost>();
    FakeLoginItem loginItem;
    // The same object serves as both the shortcut host and the selection icon host.
    GeneralSettingsModel model{host.get(), host.get(), loginItem};
};

TEST_F(GeneralSettingsModelTest, HandleKeyRules)
{
    const QString needsModifier = localized(QStringLiteral("mac.settings.shortcut.needsModifier"));
    struct Case {
        const char *name;
        KeyTranslator::Key key;
        bool stillRecording;
        std::optional<QString> error;
        QString display;   // the shortcut afterwards
        QStringList calls; // after "suspend"
    };
    const QString taken = QStringLiteral("%1 is already in use. Choose another shortcut.");
    // Reading the table: ctrl+alt+K ends recording and registers "⌃⌥K". A plain key, shift alone
    // or a bare modifier keeps recording with the needs-modifier error and adds no call. Escape
    // with no modifier or with shift alone cancels with "resume". Ctrl+C/V/A and ctrl+shift+C/V
    // end recording with the in-use error and "resume", never an update. The display puts shift
    // before super, as in "⇧⌘2".
    const QList<Case> cases{
        {"ctrl+alt+K", {Qt::Key_K, ctrl | alt, "k"}, false, std::nullopt, "⌃⌥K", {"update ⌃⌥K"}},
        {"super+shift+2 takes the unshifted character", {Qt::Key_2, super | shift, "2"}, false, std::nullopt, "⇧⌘2",
         {"update ⇧⌘2"}},
        {"alt+space uses the table name", {Qt::Key_Space, alt, " "}, false, std::nullopt, "⌥Space", {"update ⌥Space"}},
        {"alt+escape is a chord", {Qt::Key_Escape, alt, {}}, false, std::nullopt, "⌥⎋", {"update ⌥⎋"}},
        {"escape alone cancels", {Qt::Key_Escape, none, {}}, false, std::nullopt, "⌃⌥M", {"resume"}},
        {"shift+escape cancels", {Qt::Key_Escape, shift, {}}, false, std::nullopt, "⌃⌥M", {"resume"}},
        {"a key alone", {Qt::Key_A, none, "a"}, true, needsModifier, "⌃⌥M", {}},
        {"shift alone is not enough", {Qt::Key_A, shift, "a"}, true, needsModifier, "⌃⌥M", {}},
        {"a modifier key waits", {Qt::Key_Control, ctrl, {}}, true, needsModifier, "⌃⌥M", {}},
        {"ctrl+C is the app's copy", {Qt::Key_C, ctrl, "c"}, false, taken.arg("Ctrl+C"), "⌃⌥M", {"resume"}},
        {"ctrl+V is the app's paste", {Qt::Key_V, ctrl, "v"}, false, taken.arg("Ctrl+V"), "⌃⌥M", {"resume"}},
        {"ctrl+A is the app's select all", {Qt::Key_A, ctrl, "a"}, false, taken.arg("Ctrl+A"), "⌃⌥M", {"resume"}},
        {"ctrl+shift+C", {Qt::Key_C, ctrl | shift, "c"}, false, taken.arg("Ctrl+Shift+C"), "⌃⌥M", {"resume"}},
        {"ctrl+shift+V", {Qt::Key_V, ctrl | shift, "v"}, false, taken.arg("Ctrl+Shift+V"), "⌃⌥M", {"resume"}},
        {"ctrl+alt+C is free", {Qt::Key_C, ctrl | alt, "c"}, false, std::nullopt, "⌃⌥C", {"update ⌃⌥C"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case, so its call log starts empty. The login fake is shared, since
        // no case touches it.
        host = std::make_unique<RecordingHost>();
        GeneralSettingsModel recorder(host.get(), host.get(), loginItem);
        recorder.startRecording();
        // handleKey returns true for every key while recording, rejected keys included.
        EXPECT_TRUE(recorder.handleKey(c.key));
        EXPECT_EQ(recorder.isRecording(), c.stillRecording);
        EXPECT_EQ(recorder.shortcutError(), c.error);
        EXPECT_EQ(recorder.shortcut().display, c.display);
        EXPECT_EQ(host->calls, QStringList{"suspend"} + c.calls);
    }
}

TEST_F(GeneralSettingsModelTest, KeysPassWhenNotRecordingAndRecordingStartsOnce)
{
    // Not recording: the key is not consumed.
    EXPECT_FALSE(model.handleKey({Qt::Key_K, ctrl | alt, "k"}));
    model.startRecording();
    model.startRecording();
    // A second start does not suspend again.
    EXPECT_EQ(host->calls, QStringList{"suspend"});
    model.stopRecording(true);
    model.stopRecording(true); // not recording: the hotkey is not touched again
    EXPECT_EQ(host->calls, (QStringList{"suspend", "resume"}));
}

TEST_F(GeneralSettingsModelTest, ARefusedChordKeepsThePreviousShortcutAndNamesTheRefusedOne)
{
    host->refuseAll = true;
    model.startRecording();
    model.handleKey(KeyTranslator::Key{Qt::Key_K, ctrl | alt, "k"});
    // The refused chord is not kept; the shortcut is still the host's empty one.
    EXPECT_EQ(model.shortcut(), Shortcut{});
    // The error names the refused chord in its Ctrl+Alt+K form, not in symbols.
    EXPECT_EQ(model.shortcutError(), QStringLiteral("Ctrl+Alt+K is already in use. Choose another shortcut."));
    // An error stays through a cancel and goes at the next start.
    model.startRecording();
    EXPECT_FALSE(model.shortcutError());
}

TEST_F(GeneralSettingsModelTest, ResetReturnsToTheDefault)
{
    model.startRecording();
    model.handleKey({Qt::Key_K, ctrl | alt, "k"});
    EXPECT_FALSE(model.isDefaultShortcut());
    model.startRecording();
    model.resetShortcut();
    EXPECT_TRUE(model.isDefaultShortcut());
    EXPECT_FALSE(model.isRecording());
    EXPECT_EQ(host->calls.last(), "update ⌃⌥M");
    // Reset during a recording ends it by registering the default through "update", not by a
    // "resume".
    EXPECT_FALSE(host->calls.contains("resume")); // the reset registers the default itself
}

TEST_F(GeneralSettingsModelTest, TheIconSwitchShowsWhatTheHostKept)
{
    model.setShowsSelectionIcon(false);
    EXPECT_FALSE(model.showsSelectionIcon());
    host->iconStaysOff = true;
    model.setShowsSelectionIcon(true);
    // The model reports what the host kept, not what was asked for.
    EXPECT_FALSE(model.showsSelectionIcon());
}

TEST_F(GeneralSettingsModelTest, AGoneHostStillRecordsButAppliesNothing)
{
    host.reset();
    model.startRecording();
    EXPECT_TRUE(model.handleKey({Qt::Key_K, ctrl | alt, "k"}));
    EXPECT_FALSE(model.isRecording());
    // The chord still ends recording, but with no host nothing is registered and the shortcut
    // stays empty.
    EXPECT_EQ(model.shortcut(), Shortcut{});
    model.setShowsSelectionIcon(false);
    EXPECT_FALSE(model.showsSelectionIcon()); // the requested value
}

TEST_F(GeneralSettingsModelTest, LaunchAtLoginShowsTheSystemsStateAndItsError)
{
    model.setLaunchAtLogin(true);
    EXPECT_TRUE(model.launchAtLogin());
    EXPECT_FALSE(model.launchError());

    // Only this next change fails. The model reads back the real state (still on) and sets the
    // error; the later success clears it.
    loginItem.failNextChange = true;
    model.setLaunchAtLogin(false);
    EXPECT_TRUE(model.launchAtLogin()); // back to the real state
    EXPECT_EQ(model.launchError(), localized(QStringLiteral("mac.settings.launchAtLogin.error")));

    model.setLaunchAtLogin(false);
    EXPECT_FALSE(model.launchAtLogin());
    EXPECT_FALSE(model.launchError());
}

} // namespace
} // namespace brevilox::test
