#pragma once

#include "base/Scheduler.h"
#include "platform/Keyboard.h"

#include <QList>

#include <functional>

namespace brevilox::test {

// A keyboard whose held keys a test sets; records every posted event with its virtual time.
class FakeKeyboard final : public Keyboard {
public:
    struct Posted {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool keyDown;
        Scheduler::Duration at;
    };

    ClipboardChords clipboardChords() const override { return chords; }
    Qt::KeyboardModifiers heldModifiers() const override
    {
        ++flagQueries;
        return held;
    }
    bool isAnyKeyDown() const override { return anyKeyDown; }
    bool postKeyEvent(Qt::Key key, Qt::KeyboardModifiers modifiers, bool keyDown) override
    {
        if (!posts) {
            return false;
        }
        posted.append(Posted{key, modifiers, keyDown, scheduler ? scheduler->now() : Scheduler::Duration(0)});
        if (onPost) {
            onPost(posted.last());
        }
        return true;
    }

    Qt::KeyboardModifiers held;
    bool anyKeyDown = false;
    ClipboardChords chords = ClipboardChords::Standard; // of the focused window
    bool posts = true; // false: every event is dropped (and not recorded), as a keyboard that cannot post
    Scheduler *scheduler = nullptr;
    // Plays the application that receives the keys.
    std::function<void(const Posted &)> onPost;

    mutable int flagQueries = 0;
    QList<Posted> posted;
};

} // namespace brevilox::test
