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
        {"xterm", Chords::Untypable},     {"XTerm", Chords::Untypable},     {"UXTerm", Chords::Untypable},
        {"URxvt", Chords::Untypable},     {"rxvt-unicode", Chords::Untypable},
        {"konsole", Chords::Shifted},     {"Gnome-terminal", Chords::Shifted}, {"kitty", Chords::Shifted},
        {"st-256color", Chords::Shifted}, {"Mate-terminal", Chords::Shifted},
        {"some-new-terminal", Chords::Untypable}, {"footerm", Chords::Untypable}, // unknown keys: none is safe
        {"firefox", Chords::Standard},    {"stellarium", Chords::Standard}, {"", Chords::Standard},
    };
    for (const auto &[windowClass, chords] : cases) {
        EXPECT_EQ(XTestKeyboard::chordsForClass(QString::fromLatin1(windowClass)), chords) << windowClass;
    }
}
