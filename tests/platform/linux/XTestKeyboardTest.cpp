#include "platform/linux/XTestKeyboard.h"

#include <gtest/gtest.h>

using brevilox::XTestKeyboard;

TEST(XTestKeyboardTest, terminalsAreKnownByTheirWindowClass)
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
