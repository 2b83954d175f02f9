// The General and About panes on a real desktop: key presses from xdotool reach the recorder and
// the recorded chord is grabbed on the X server; the About rows hand their addresses to the
// desktop's opener.
#include "capture/HotkeyManager.h"
#include "core/i18n/LanguageManager.h"
#include "base/SettingsStore.h"
#include "base/TimerScheduler.h"
#include "core/store/UserDefaultsManager.h"
#include "fakes/FakeLoginItem.h"
#include "fakes/FakeRemoteConfig.h"
#include "platform/linux/X11EventSource.h"
#include "platform/linux/X11KeyTranslator.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XcbHotkeyBackend.h"
#include "shell/settings/AboutPane.h"
#include "shell/settings/GeneralPane.h"
#include "shell/settings/GeneralSettingsModel.h"
#include "shell/lifecycle/RemoteConfigManager.h"
#include "shell/settings/ShortcutHost.h"
#include "support/TargetAppProcess.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace brevilox::test {
namespace {

// Another X client asking for the same chord; the server refuses it while we hold it.
struct OtherClient {
    // Opens its own connection to the display named by DISPLAY and takes the first screen's root
    // window. Grabs made there compete on the same X server with the application's grabs.
    OtherClient() : c(xcb_connect(nullptr, nullptr)), root(xcb_setup_roots_iterator(xcb_get_setup(c)).data->root) {}
    ~OtherClient() { xcb_disconnect(c); }
    xcb_keycode_t keycode(xcb_keysym_t keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(c);
        // Fetches the mapping from min_keycode to max_keycode in one request.
        auto *reply = xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1)),
            nullptr);
        xcb_keycode_t code = 0;
        // Steps keysyms_per_keycode at a time, so only the first keysym of each keycode is
        // compared. A match at index i gives min_keycode + i / stride. For example, min 8, stride
        // 4 and index 184 give 8 + 46 = 54. It returns 0 if the reply failed or nothing matched.
        for (int i = 0; reply && i < xcb_get_keyboard_mapping_keysyms_length(reply); i += reply->keysyms_per_keycode) {
            if (xcb_get_keyboard_mapping_keysyms(reply)[i] == keysym) {
                code = xcb_keycode_t(setup->min_keycode + i / reply->keysyms_per_keycode);
                break;
            }
        }
        // The reply is allocated by xcb, and the caller must free it.
        free(reply);
        return code;
    }
    // Grabs Ctrl+Alt+<key> and lets it go again; true when the server allowed it.
    bool canGrabCtrlAlt(xcb_keysym_t keysym)
    {
        const xcb_keycode_t code = keycode(keysym);
        // The grab asks for exactly Control with Mod1, so it collides only with a grab of the same
        // key and modifiers.
        const uint16_t state = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        // The checked request waits for the server's answer. A key already grabbed by another
        // client comes back as an error.
        xcb_generic_error_t *error = xcb_request_check(
            c, xcb_grab_key_checked(c, 0, root, state, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const bool granted = error == nullptr;
        free(error);
        // Releasing the grab at once keeps the probe from holding the chord. The ungrab is
        // unchecked, so it is flushed to be sent before the next probe.
        if (granted) {
            xcb_ungrab_key(c, code, root, state);
            xcb_flush(c);
        }
        return granted;
    }
    xcb_connection_t *c;
    xcb_window_t root;
};

// The coordinator's hotkey side, as it behaves: a refused chord brings the previous one back.
class HotkeyHost final : public QObject, public ShortcutHost {
public:
    // Registers the shortcut current holds at construction. The first test relies on this: before
    // recording, the other client cannot take Ctrl+Alt+M.
    explicit HotkeyHost(HotkeyBackend &backend) : manager(backend, [] {}) { manager.registerShortcut(current); }
    HotkeyManager::Shortcut currentShortcut() const override { return current; }
    bool updateShortcut(const HotkeyManager::Shortcut &shortcut) override
    {
        // current changes only when the new chord is grabbed. On refusal the old chord is grabbed
        // again, so the host keeps a grab.
        if (manager.registerShortcut(shortcut)) {
            current = shortcut;
            return true;
        }
        manager.registerShortcut(current);
        return false;
    }
    // Recording frees the chord, which is why the other client can grab Ctrl+Alt+M while
    // recording. Resuming grabs current again.
    void suspendHotkey() override { manager.unregister(); }
    void resumeHotkey() override { manager.registerShortcut(current); }

    HotkeyManager manager;
    HotkeyManager::Shortcut current;
};

class GeneralPaneDesktopTest : public ::testing::Test {
protected:
    GeneralPaneDesktopTest()
    {
        // The pane goes into a layout on a shown, activated top-level window, so it can receive
        // keyboard focus. The tests wait for that activation before pressing keys.
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(pane);
        window.show();
        window.activateWindow();
    }

    // Members are built in declaration order, and each one depends on the ones before it. For
    // example, store writes under dir, model uses host and loginItem, and pane uses model,
    // languages, defaults and keys.
    QTemporaryDir dir;
    SettingsStore store{dir.path() + "/group.json"};
    UserDefaultsManager defaults{store};
    LanguageManager languages{defaults, QStringLiteral(":/"), {QStringLiteral("en")}};
    X11EventSource events;
    X11KeyTranslator keys{&events};
    XcbHotkeyBackend backend;
    HotkeyHost host{backend};
    FakeLoginItem loginItem;
    GeneralSettingsModel model{&host, nullptr, loginItem};
    QWidget window;
    // Adding the pane to the layout makes it a child of window. window therefore deletes the pane,
    // before model and the others it uses are destroyed.
    GeneralPane *pane = new GeneralPane(model, languages, defaults, keys);
    OtherClient other;
};

TEST_F(GeneralPaneDesktopTest, ARealKeyPressRecordsTheChordAndItIsGrabbed)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Before recording, the host's grab of Ctrl+Alt+M makes the other client's grab fail.
    ASSERT_FALSE(other.canGrabCtrlAlt(XK_m));
    QTest::mouseClick(pane->recorderButton(), Qt::LeftButton);
    ASSERT_TRUE(model.isRecording());
    EXPECT_TRUE(other.canGrabCtrlAlt(XK_m)); // suspended while recording

    // xdotool sends real key events through the X server to the active window, where the recorder
    // takes them.
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+alt+k"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isRecording(); }, 3000));
    // The stored display form uses modifier symbols, while the button shows the text form.
    EXPECT_EQ(host.current.display, "⌃⌥K");
    EXPECT_EQ(pane->recorderButton()->text(), "Ctrl+Alt+K");
    // After recording, K is held and M has been released.
    EXPECT_FALSE(other.canGrabCtrlAlt(XK_k));
    EXPECT_TRUE(other.canGrabCtrlAlt(XK_m));
}

TEST_F(GeneralPaneDesktopTest, FocusingAnotherWindowWhileRecordingRestoresTheOldGrab)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(pane->recorderButton(), Qt::LeftButton);
    ASSERT_TRUE(other.canGrabCtrlAlt(XK_m));

    QWidget elsewhere;
    elsewhere.show();
    // Activating another window ends recording without a new chord, so the old chord M is grabbed
    // again and current keeps M.
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isRecording(); }, 3000));
    EXPECT_FALSE(other.canGrabCtrlAlt(XK_m));
    EXPECT_EQ(host.current.display, "⌃⌥M");
}

TEST(AboutPaneDesktopTest, TheRowsHandTheirAddressesToTheDesktopOpener)
{
    QTemporaryDir bin;
    const QString log = bin.path() + "/opened.txt";
    {
        QFile script(bin.path() + "/xdg-open");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // %1 becomes the log path. Each launch appends its first argument as one line, so several
        // launches add up.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(log).toUtf8());
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    // The fake opener comes first on PATH. The two browser variables are cleared so the
    // environment names no browser.
    qputenv("PATH", bin.path().toUtf8() + ":" + qgetenv("PATH"));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");

    TimerScheduler scheduler;
    X11Workspace workspace(scheduler);
    FakeRemoteConfig remote;
    remote.remoteValues = {{RemoteConfigManager::kPrivacyPolicyKey, "http://insecure.example.com/privacy"}};
    RemoteConfigManager links(remote);
    AboutPane pane(workspace, links, QStringLiteral("1.0.0"), QStringLiteral("1"));
    pane.show();
    using Link = AboutPane::Link;
    for (Link link : {Link::TermsOfService, Link::Contact, Link::Instagram, Link::Website}) {
        QTest::mouseClick(pane.linkButton(link), Qt::LeftButton);
    }
    remote.pending.succeed(true); // the fetched privacy address is plain http: never opened
    // The privacy link is clicked after the fetch gave an http address, and the expected list
    // leaves that address out. Any line logged for it makes the count five and fails the
    // comparison.
    QTest::mouseClick(pane.linkButton(Link::PrivacyPolicy), Qt::LeftButton);

    const QStringList expected{RemoteConfigManager::kDefaultTermsOfServiceURL, AboutPane::kContactAddress,
                               AboutPane::kInstagramAddress, AboutPane::kWebsiteAddress};
    QStringList opened;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QFile file(log);
        opened = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                                : QStringList();
        // Waits until at least the four expected lines are present. The following wait then gives
        // a late fifth line time to show.
        return opened.size() >= expected.size();
    }, 5000));
    QTest::qWait(200); // nothing more arrives
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    opened = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    std::sort(opened.begin(), opened.end()); // each opener runs as its own process
    QStringList sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(opened, sorted);
}

} // namespace
} // namespace brevilox::test
