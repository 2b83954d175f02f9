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

void postChord(XTestKeyboard &keyboard, quint16 keyCode, quint64 flags)
{
    keyboard.postKeyEvent(keyCode, flags, true);
    keyboard.postKeyEvent(keyCode, flags, false);
}

} // namespace

TEST(XTestKeyboardDesktopTest, ReportsHeldKeysAndModifiers)
{
    XTestKeyboard keyboard;
    EXPECT_FALSE(keyboard.isAnyKeyDown());
    EXPECT_EQ(keyboard.modifierFlags(), 0u);

    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"keydown", "ctrl", "keydown", "shift"}));
    EXPECT_EQ(keyboard.modifierFlags(), EventFlag::control | EventFlag::command | EventFlag::shift);
    EXPECT_TRUE(keyboard.isAnyKeyDown());
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"keyup", "shift", "keyup", "ctrl", "keydown", "m"}));
    EXPECT_EQ(keyboard.modifierFlags(), 0u);
    EXPECT_TRUE(keyboard.isAnyKeyDown()); // a letter held counts too
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"keyup", "m"}));
    EXPECT_FALSE(keyboard.isAnyKeyDown());
}

TEST(XTestKeyboardDesktopTest, CommandChordsArriveAsCtrlChordsInTheTarget)
{
    TargetAppProcess target({"--text", "replace me"});
    ASSERT_TRUE(target.isReady());
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"windowactivate", "--sync", QString::number(target.windowId())}));
    XTestKeyboard keyboard;
    postChord(keyboard, 0, EventFlag::command); // Ctrl+A: select all
    postChord(keyboard, 7, 0);                     // x
    EXPECT_TRUE(target.waitForText("x"));
    EXPECT_FALSE(keyboard.isAnyKeyDown()); // every posted key was released again
}

// A terminal with copy and paste keys gets Ctrl+Shift+C/V; one without them (xterm passes even
// Ctrl+Shift+C on as ^C, an interrupt) gets no Ctrl chord at all; other windows plain Ctrl.
TEST(XTestKeyboardDesktopTest, TerminalsGetTheirOwnCopyAndPasteChordsOrNone)
{
    XTestKeyboard keyboard;
    for (const auto &[windowClass, expected] :
         {std::pair{QByteArray("konsole\0konsole\0", 16), QStringList{"Ctrl+Shift+C", "Ctrl+Shift+V", "Ctrl+A", "X"}},
          std::pair{QByteArray("xterm\0XTerm\0", 12), QStringList{"X"}},
          std::pair{QByteArray("editor\0Editor\0", 14), QStringList{"Ctrl+C", "Ctrl+V", "Ctrl+A", "X"}}}) {
        ChordRecorder window;
        window.setGeometry(600, 300, 200, 100);
        window.winId();
        setWindowClass(window, windowClass);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        postChord(keyboard, 8, EventFlag::command);
        postChord(keyboard, 9, EventFlag::command);
        postChord(keyboard, 0, EventFlag::command);
        postChord(keyboard, 7, 0); // a plain key still arrives: the end marker
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.chords.size() >= expected.size(); }, 3000));
        QTest::qWait(50);
        EXPECT_EQ(window.chords, expected) << windowClass.constData();
        EXPECT_FALSE(keyboard.isAnyKeyDown());
    }
}
