#pragma once

#include <QString>
#include <QtGlobal>

class QKeyEvent;

namespace brevilox {

// Turns a key press that reached one of our windows into the app's key vocabulary, for the
// shortcut recorder: the virtual key code (A = 0, Return = 36, …; keys outside the table get a code
// no rule names, never 0), the shortcut modifier bits held (Ctrl → control 0x1000, Alt → option
// 0x800, Shift → shift 0x200, Super → command 0x100) and what the key types with no modifier
// applied (empty for keys that type nothing).
class KeyTranslator {
public:
    struct Key {
        quint16 keyCode = 0;
        quint32 modifiers = 0;
        QString characters;
        bool operator==(const Key &) const = default;
    };

    virtual ~KeyTranslator() = default;

    virtual Key translate(const QKeyEvent &event) const = 0;
};

} // namespace brevilox
