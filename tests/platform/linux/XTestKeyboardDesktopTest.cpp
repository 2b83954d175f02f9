// Keys through the X server: what is held, and what a posted chord turns into in the window that
// has the focus.
#include "platform/linux/XTestKeyboard.h"

#include "platform/linux/QtX11Connection.h"
#include "support/TargetAppProcess.h"

#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

using namespace brevilox;
using test::TargetAppProcess;

namespace {

// A window of ours that records the chords it receives.
class ChordRecorder : public QWidget {
public:
    QStringList chords;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Shift) {
            chords << QKeySequence(event->keyCombination()).toString();
        }
    }
};

void setWindowClass(QWidget &widget, const QByteArray &instanceAndClass)
{
    xcb_connection_t *c = QtX11Connection::connection();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(widget.winId()), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(instanceAndClass.size()), instanceAndClass.constData());
    xcb_flush(c);
}

void postChord(XTestKeyboard &keyboard, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    keyboard.postKeyEvent(key, modifiers, true);
    keyboard.postKeyEvent(key, modifiers, false);
}

} // namespace

TEST(XTestKeyboardDesktopTest, ReportsHeldKeysAndModifiers)
{
    XTestKeyboard keyboard;
    EXPECT_FALSE(keyboard.isAnyKeyDown());
    EXPECT_EQ(keyboard.heldModifiers(), Qt::NoModifier);

    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"keydown", "ctrl", "keydown", "shift"}));
    EXPECT_EQ(keyboard.heldModifiers(), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(keyboard.isAnyKeyDown());
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"keyup", "shift", "keyup", "ctrl", "keydown", "m"}));
    EXPECT_EQ(keyboard.heldModifiers(), Qt::NoModifier);
    EXPECT_TRUE(keyboard.isAnyKeyDown()); // a letter held counts too
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"keyup", "m"}));
    EXPECT_FALSE(keyboard.isAnyKeyDown());
}

TEST(XTestKeyboardDesktopTest, CtrlChordsArriveInTheTarget)
{
    TargetAppProcess target({"--text", "replace me"});
    ASSERT_TRUE(target.isReady());
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"windowactivate", "--sync", QString::number(target.windowId())}));
    XTestKeyboard keyboard;
    postChord(keyboard, Qt::Key_A, Qt::ControlModifier); // Ctrl+A: select all
    postChord(keyboard, Qt::Key_X, Qt::NoModifier); // x
    EXPECT_TRUE(target.waitForText("x"));
    EXPECT_FALSE(keyboard.isAnyKeyDown()); // every posted key was released again
}

// A terminal with copy and paste keys gets Ctrl+Shift+C/V; one without them (xterm passes even
// Ctrl+Shift+C on as ^C, an interrupt) gets no Ctrl chord at all; other windows plain Ctrl.
TEST(XTestKeyboardDesktopTest, TerminalsGetTheirOwnCopyAndPasteChordsOrNone)
{
    XTestKeyboard keyboard;
    using Chords = Keyboard::ClipboardChords;
    struct Case {
        QByteArray windowClass;
        Chords chords;
        QStringList expected;
    };
    for (const auto &[windowClass, chords, expected] :
         {Case{QByteArray("konsole\0konsole\0", 16), Chords::Shifted, {"Ctrl+Shift+C", "Ctrl+Shift+V", "Ctrl+A", "X"}},
          Case{QByteArray("xterm\0XTerm\0", 12), Chords::Untypable, {"X"}},
          Case{QByteArray("editor\0Editor\0", 14), Chords::Standard, {"Ctrl+C", "Ctrl+V", "Ctrl+A", "X"}}}) {
        ChordRecorder window;
        window.setGeometry(600, 300, 200, 100);
        window.winId();
        setWindowClass(window, windowClass);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Qt calls the window active on the window manager's word; the X input focus, which the
        // keyboard reads, can follow a moment later.
        ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard.clipboardChords() == chords; }, 3000))
            << windowClass.constData();
        postChord(keyboard, Qt::Key_C, Qt::ControlModifier);
        postChord(keyboard, Qt::Key_V, Qt::ControlModifier);
        postChord(keyboard, Qt::Key_A, Qt::ControlModifier);
        postChord(keyboard, Qt::Key_X, Qt::NoModifier); // a plain key still arrives: the end marker
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.chords.size() >= expected.size(); }, 3000));
        QTest::qWait(50);
        EXPECT_EQ(window.chords, expected) << windowClass.constData();
        EXPECT_FALSE(keyboard.isAnyKeyDown());
    }
}
