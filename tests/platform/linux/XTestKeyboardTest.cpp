#include "platform/linux/XTestKeyboard.h"

#include <gtest/gtest.h>

using brevilox::Keyboard;
using brevilox::XTestKeyboard;

TEST(XTestKeyboardTest, TerminalsAreKnownByTheirWindowClass)
{
    for (const char *terminal : {"xterm", "XTerm", "URxvt", "urxvt", "konsole", "Gnome-terminal",
                                 "gnome-terminal-server", "Xfce4-terminal", "kitty", "Alacritty", "Tilix",
                                 "Terminator", "st", "st-256color", "org.wezfurlong.wezterm"}) {
        EXPECT_TRUE(XTestKeyboard::isTerminalClass(QString::fromLatin1(terminal))) << terminal;
    }
    for (const char *other : {"brevilox_target_app", "firefox", "Gedit", "stellarium", "kate", ""}) {
        EXPECT_FALSE(XTestKeyboard::isTerminalClass(QString::fromLatin1(other))) << other;
    }
}

// A terminal that binds nothing to Ctrl+Shift+C passes it on as ^C: such terminals get no chord.
TEST(XTestKeyboardTest, TerminalsWithoutCopyKeysTakeNoChord)
{
    using Chords = Keyboard::ClipboardChords;
    const std::pair<const char *, Chords> cases[] = {
        {"xterm", Chords::untypable},     {"XTerm", Chords::untypable},     {"UXTerm", Chords::untypable},
        {"URxvt", Chords::untypable},     {"rxvt-unicode", Chords::untypable},
        {"konsole", Chords::shifted},     {"Gnome-terminal", Chords::shifted}, {"kitty", Chords::shifted},
        {"st-256color", Chords::shifted}, {"Mate-terminal", Chords::shifted},
        {"some-new-terminal", Chords::untypable}, {"footerm", Chords::untypable}, // unknown keys: none is safe
        {"firefox", Chords::standard},    {"stellarium", Chords::standard}, {"", Chords::standard},
    };
    for (const auto &[windowClass, chords] : cases) {
        EXPECT_EQ(XTestKeyboard::chordsForClass(QString::fromLatin1(windowClass)), chords) << windowClass;
    }
}
