#pragma once

#include "platform/Keyboard.h"
#include "platform/linux/XTestKeyboard.h"

namespace brevilox::test {

// The real keyboard, counting every key event we post (the user's keys come from xdotool and never
// pass through here).
class CountingKeyboard final : public Keyboard {
public:
    ClipboardChords clipboardChords() const override { return m_keyboard.clipboardChords(); }
    Qt::KeyboardModifiers heldModifiers() const override { return m_keyboard.heldModifiers(); }
    bool isAnyKeyDown() const override { return m_keyboard.isAnyKeyDown(); }
    bool postKeyEvent(Qt::Key key, Qt::KeyboardModifiers modifiers, bool keyDown) override
    {
        ++posted;
        return m_keyboard.postKeyEvent(key, modifiers, keyDown);
    }

    int posted = 0;

private:
    XTestKeyboard m_keyboard;
};

} // namespace brevilox::test
