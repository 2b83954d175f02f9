// Global shortcuts as the X server delivers them: real key presses from xdotool (through XTest,
// as a keyboard would), and a second X client competing for the same chord.
#include "platform/linux/XcbHotkeyBackend.h"

#include "platform/linux/X11KeyMap.h"
#include "support/TargetAppProcess.h"

#include <QTest>
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <cstdlib>

using namespace brevilox;
using test::TargetAppProcess;

namespace {

constexpr quint32 kM = 46;
constexpr quint32 kCtrlAlt = HotkeyModifier::control | HotkeyModifier::option;
constexpr uint16_t kCtrlAltState = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

// Another client, on a connection of its own.
struct OtherClient {
    OtherClient() : c(xcb_connect(nullptr, nullptr)), root(xcb_setup_roots_iterator(xcb_get_setup(c)).data->root) {}
    ~OtherClient() { xcb_disconnect(c); }

    QList<xcb_keycode_t> keycodes(xcb_keysym_t keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(c);
        auto *reply = xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1)), nullptr);
        QList<xcb_keycode_t> codes;
        for (int i = 0; reply && i < xcb_get_keyboard_mapping_keysyms_length(reply); i += reply->keysyms_per_keycode) {
            if (xcb_get_keyboard_mapping_keysyms(reply)[i] == keysym) {
                codes << xcb_keycode_t(setup->min_keycode + i / reply->keysyms_per_keycode);
            }
        }
        free(reply);
        return codes;
    }
    // True when the server accepted the grab.
    bool grab(xcb_keycode_t code, uint16_t state)
    {
        xcb_generic_error_t *error = xcb_request_check(
            c, xcb_grab_key_checked(c, 0, root, state, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        free(error);
        return error == nullptr;
    }
    void setKeysyms(xcb_keycode_t code, xcb_keysym_t lower, xcb_keysym_t upper)
    {
        auto *reply = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, code, 1), nullptr);
        const int per = reply ? reply->keysyms_per_keycode : 2;
        free(reply);
        QList<xcb_keysym_t> syms(per, 0);
        syms[0] = lower;
        if (per > 1) {
            syms[1] = upper;
        }
        xcb_change_keyboard_mapping(c, 1, code, uint8_t(per), syms.constData());
        xcb_flush(c);
    }

    xcb_connection_t *c;
    xcb_window_t root;
};

class XcbHotkeyBackendDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        handler = backend.installHandler([this] { ++presses; });
        ASSERT_TRUE(handler);
    }
    bool press(const QString &chord)
    {
        const int before = presses;
        return TargetAppProcess::run("xdotool", {"key", chord}) &&
               QTest::qWaitFor([&] { return presses > before; }, 2000);
    }

    XcbHotkeyBackend backend;
    std::optional<HotkeyBackend::HandlerRef> handler;
    int presses = 0;
};

} // namespace

TEST_F(XcbHotkeyBackendDesktopTest, firesOnTheChordAlsoWithNumLockAndCapsLockOn)
{
    const auto hotkey = backend.registerHotkey(kM, kCtrlAlt);
    ASSERT_TRUE(hotkey);
    EXPECT_TRUE(press("ctrl+alt+m"));

    for (const char *lock : {"Num_Lock", "Caps_Lock"}) {
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", lock}));
        EXPECT_TRUE(press("ctrl+alt+m")) << lock;
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", lock}));
    }

    // Other chords of the same key are not ours.
    EXPECT_FALSE(press("ctrl+m"));

    backend.unregisterHotkey(*hotkey);
    EXPECT_FALSE(press("ctrl+alt+m"));
}

TEST_F(XcbHotkeyBackendDesktopTest, aChordHeldByAnotherClientIsRefusedAndViceVersa)
{
    OtherClient other;
    const QList<xcb_keycode_t> m = other.keycodes(XK_m);
    ASSERT_FALSE(m.isEmpty());

    const auto ours = backend.registerHotkey(kM, kCtrlAlt);
    ASSERT_TRUE(ours);
    EXPECT_FALSE(other.grab(m[0], kCtrlAltState));
    EXPECT_FALSE(other.grab(m[0], kCtrlAltState | XCB_MOD_MASK_2)); // the Num Lock variant is ours too
    backend.unregisterHotkey(*ours);

    ASSERT_TRUE(other.grab(m[0], kCtrlAltState));
    EXPECT_FALSE(backend.registerHotkey(kM, kCtrlAlt));
    // Refused means nothing of ours is left grabbed: another variant is free for the other client.
    EXPECT_TRUE(other.grab(m[0], kCtrlAltState | XCB_MOD_MASK_LOCK));
    xcb_disconnect(other.c);
    other.c = xcb_connect(nullptr, nullptr); // the other client goes away, its grabs with it
    QTest::qWait(50);
    EXPECT_TRUE(backend.registerHotkey(kM, kCtrlAlt));
}

TEST_F(XcbHotkeyBackendDesktopTest, grabsAgainWhenTheKeyboardMappingMovesTheKey)
{
    OtherClient other;
    const QList<xcb_keycode_t> m = other.keycodes(XK_m);
    const QList<xcb_keycode_t> unused = other.keycodes(XCB_NONE);
    ASSERT_EQ(m.size(), 1);
    ASSERT_FALSE(unused.isEmpty());
    const auto hotkey = backend.registerHotkey(kM, kCtrlAlt);
    ASSERT_TRUE(hotkey);

    // "m" moves to another key: xdotool then types it there.
    other.setKeysyms(unused.last(), XK_m, XK_M);
    other.setKeysyms(m[0], XCB_NONE, XCB_NONE);
    QTest::qWait(200);
    EXPECT_TRUE(press("ctrl+alt+m"));

    other.setKeysyms(m[0], XK_m, XK_M);
    other.setKeysyms(unused.last(), XCB_NONE, XCB_NONE);
    QTest::qWait(200);
    EXPECT_TRUE(press("ctrl+alt+m"));
    backend.unregisterHotkey(*hotkey);
}
