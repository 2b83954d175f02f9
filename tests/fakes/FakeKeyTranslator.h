#pragma once

#include "platform/KeyTranslator.h"

#include <QKeyEvent>

namespace brevilox::test {

// The keys tests press, without an X server: the Qt key as it is, what it types, the shortcut
// modifiers held.
class FakeKeyTranslator final : public KeyTranslator {
public:
    Key translate(const QKeyEvent &event) const override
    {
        Key key;
        key.key = Qt::Key(event.key());
        switch (event.key()) {
        case Qt::Key_A: key.characters = QStringLiteral("a"); break;
        case Qt::Key_S: key.characters = QStringLiteral("s"); break;
        case Qt::Key_C: key.characters = QStringLiteral("c"); break;
        case Qt::Key_V: key.characters = QStringLiteral("v"); break;
        case Qt::Key_K: key.characters = QStringLiteral("k"); break;
        case Qt::Key_Comma: key.characters = QStringLiteral(","); break;
        case Qt::Key_Escape:
        case Qt::Key_Control: break;
        default: key.key = Qt::Key_unknown; break;
        }
        key.modifiers =
            event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
        return key;
    }
};

} // namespace brevilox::test
