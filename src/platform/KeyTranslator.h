#pragma once

#include <QString>
#include <Qt>

class QKeyEvent;

namespace brevilox {

// Turns a key press that reached one of our windows into what the shortcut recorder needs: the
// physical key as Qt names it with no modifier applied (Shift+1 is Key_1; keys the platform layer
// does not know are Qt::Key_unknown), the modifiers held (Ctrl, Alt, Shift, Meta = Super) and what
// the key types with no modifier applied (empty for keys that type nothing).
class KeyTranslator {
public:
    struct Key {
        Qt::Key key = Qt::Key_unknown;
        Qt::KeyboardModifiers modifiers = {};
        QString characters;
        bool operator==(const Key &) const = default;
    };

    virtual ~KeyTranslator() = default;

    virtual Key translate(const QKeyEvent &event) const = 0;
};

} // namespace brevilox
