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
        quint16 keyCode;
        quint64 flags;
        bool keyDown;
        Scheduler::Duration at;
    };

    ClipboardChords clipboardChords() const override { return chords; }
    quint64 modifierFlags() const override
    {
        ++flagQueries;
        return flags;
    }
    bool isAnyKeyDown() const override { return anyKeyDown; }
    void postKeyEvent(quint16 keyCode, quint64 eventFlags, bool keyDown) override
    {
        posted.append(Posted{keyCode, eventFlags, keyDown, scheduler ? scheduler->now() : Scheduler::Duration(0)});
        if (onPost) {
            onPost(posted.last());
        }
    }

    quint64 flags = 0;
    bool anyKeyDown = false;
    ClipboardChords chords = ClipboardChords::standard; // of the focused window
    Scheduler *scheduler = nullptr;
    // Plays the application that receives the keys.
    std::function<void(const Posted &)> onPost;

    mutable int flagQueries = 0;
    QList<Posted> posted;
};

} // namespace brevilox::test
