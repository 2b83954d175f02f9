#pragma once

#include "platform/KeyTranslator.h"
#include "platform/ModifierFlags.h"

#include <QKeyEvent>

namespace brevilox::test {

// Qt keys to the app's key codes for the keys tests press, without an X server.
class FakeKeyTranslator final : public KeyTranslator {
public:
    Key translate(const QKeyEvent &event) const override
    {
        Key key;
        switch (event.key()) {
        case Qt::Key_A: key.keyCode = 0; key.characters = QStringLiteral("a"); break;
        case Qt::Key_S: key.keyCode = 1; key.characters = QStringLiteral("s"); break;
        case Qt::Key_C: key.keyCode = 8; key.characters = QStringLiteral("c"); break;
        case Qt::Key_V: key.keyCode = 9; key.characters = QStringLiteral("v"); break;
        case Qt::Key_K: key.keyCode = 40; key.characters = QStringLiteral("k"); break;
        case Qt::Key_Comma: key.keyCode = 43; key.characters = QStringLiteral(","); break;
        case Qt::Key_Escape: key.keyCode = 53; break;
        case Qt::Key_Control: key.keyCode = 59; break;
        default: key.keyCode = 0xFFFF; break;
        }
        const Qt::KeyboardModifiers mods = event.modifiers();
        if (mods & Qt::ControlModifier) key.modifiers |= HotkeyModifier::control;
        if (mods & Qt::AltModifier) key.modifiers |= HotkeyModifier::option;
        if (mods & Qt::ShiftModifier) key.modifiers |= HotkeyModifier::shift;
        if (mods & Qt::MetaModifier) key.modifiers |= HotkeyModifier::command;
        return key;
    }
};

} // namespace brevilox::test
