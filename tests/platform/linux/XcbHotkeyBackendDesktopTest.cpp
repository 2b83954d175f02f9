// Global shortcuts as the X server delivers them: real key presses from xdotool (through XTest,
// as a keyboard would), and a second X client competing for the same chord.
#include "platform/linux/XcbHotkeyBackend.h"

#include "platform/linux/QtX11Connection.h"
#include "platform/linux/X11KeyMap.h"
#include "support/TargetAppProcess.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>
// xkb.h names a struct member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

using namespace brevilox;
using test::TargetAppProcess;

namespace {

constexpr Qt::Key kM = Qt::Key_M;
constexpr Qt::KeyboardModifiers kCtrlAlt{Qt::ControlModifier | Qt::AltModifier};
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

// Counts the key presses the server sends to the root window (seen before the backend's filter).
struct RootPressCounter : QAbstractNativeEventFilter {
    RootPressCounter() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~RootPressCounter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
            ++presses;
        }
        return false;
    }
    int presses = 0;
};

// Turns the server's key auto-repeat on (as on a real desktop), and sets whether our connection
// sees repeats as bare presses (detectable) or as release-press pairs; puts both back afterwards.
struct AutoRepeat {
    explicit AutoRepeat(bool detectable) : c(QtX11Connection::connection())
    {
        const uint32_t on = XCB_AUTO_REPEAT_MODE_ON;
        xcb_change_keyboard_control(c, XCB_KB_AUTO_REPEAT_MODE, &on);
        wasDetectable = setDetectable(detectable);
    }
    ~AutoRepeat() { setDetectable(wasDetectable); }
    bool setDetectable(bool detectable)
    {
        const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
        xcb_xkb_per_client_flags_reply_t *reply = xcb_xkb_per_client_flags_reply(
            c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, detectable ? flag : 0, 0, 0, 0), nullptr);
        const bool before = reply && (reply->value & flag);
        free(reply);
        return before;
    }
    xcb_connection_t *c;
    bool wasDetectable = false;
};

class XcbHotkeyBackendDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(&backend, &HotkeyBackend::pressed, [this] { ++presses; });
    }
    bool press(const QString &chord)
    {
        const int before = presses;
        return TargetAppProcess::run("xdotool", {"key", chord}) &&
               QTest::qWaitFor([&] { return presses > before; }, 2000);
    }

    XcbHotkeyBackend backend;
    int presses = 0;
};

} // namespace

TEST_F(XcbHotkeyBackendDesktopTest, FiresOnTheChordAlsoWithNumLockAndCapsLockOn)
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

TEST_F(XcbHotkeyBackendDesktopTest, AChordHeldByAnotherClientIsRefusedAndViceVersa)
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

TEST_F(XcbHotkeyBackendDesktopTest, GrabsAgainWhenTheKeyboardMappingMovesTheKey)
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

// Key auto-repeat sends a held key again and again; in either of its two forms the held chord
// fires once, and the next physical press fires again.
TEST_F(XcbHotkeyBackendDesktopTest, AHeldChordFiresOncePerPress)
{
    const auto hotkey = backend.registerHotkey(kM, kCtrlAlt);
    ASSERT_TRUE(hotkey);
    for (const bool detectable : {true, false}) {
        SCOPED_TRACE(detectable ? "detectable auto-repeat" : "release-press pairs");
        AutoRepeat repeat(detectable);
        RootPressCounter counter;
        const int before = presses;
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"keydown", "ctrl+alt+m"}));
        QTest::qWait(1500);
        ASSERT_TRUE(TargetAppProcess::run("xdotool", {"keyup", "ctrl+alt+m"}));
        QTest::qWait(100);
        EXPECT_GT(counter.presses, 5) << "the server did not repeat the held key";
        EXPECT_EQ(presses - before, 1);
        EXPECT_TRUE(press("ctrl+alt+m"));
        EXPECT_EQ(presses - before, 2);
    }
    backend.unregisterHotkey(*hotkey);
}
