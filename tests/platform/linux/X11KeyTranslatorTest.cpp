#include "platform/linux/X11KeyTranslator.h"

#include <QKeyEvent>
#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace brevilox {
namespace {

using Key = KeyTranslator::Key;

Key translate(const X11KeyTranslator &translator, int qtKey, Qt::KeyboardModifiers modifiers, quint32 keysym = 0)
{
    const QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, 0, keysym, 0);
    return translator.translate(event);
}

// Without an X connection the event's own keysym, then Qt's key, stand in for the key map.
TEST(X11KeyTranslatorTest, TranslatesKeysAndModifiersWithoutAKeyMap)
{
    const X11KeyTranslator translator(nullptr);
    struct Case {
        const char *name;
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        quint32 keysym;
        Key expected;
    };
    const QList<Case> cases = {
        {"ctrl+alt+m", Qt::Key_M, Qt::ControlModifier | Qt::AltModifier, XK_m, {Qt::Key_M, Qt::ControlModifier | Qt::AltModifier, "m"}},
        {"ctrl+a", Qt::Key_A, Qt::ControlModifier, XK_a, {Qt::Key_A, Qt::ControlModifier, "a"}},
        {"super+shift+space", Qt::Key_Space, Qt::MetaModifier | Qt::ShiftModifier, XK_space, {Qt::Key_Space, Qt::MetaModifier | Qt::ShiftModifier, " "}},
        {"return types nothing readable", Qt::Key_Return, Qt::NoModifier, XK_Return, {Qt::Key_Return, {}, ""}},
        {"f5 from Qt's key", Qt::Key_F5, Qt::AltModifier, 0, {Qt::Key_F5, Qt::AltModifier, ""}},
        {"keypad 1 as the main 1", Qt::Key_1, Qt::KeypadModifier, XK_KP_1, {Qt::Key_1, {}, "1"}},
        {"escape from Qt's key", Qt::Key_Escape, Qt::NoModifier, 0, {Qt::Key_Escape, {}, ""}},
        // Qt reports the press of a modifier key without that key's own bit.
        {"left control alone", Qt::Key_Control, Qt::ControlModifier, XK_Control_L, {Qt::Key_Control, {}, ""}},
    };
    for (const Case &c : cases) {
        const Key key = translate(translator, c.qtKey, c.modifiers, c.keysym);
        EXPECT_EQ(key.key, c.expected.key) << c.name;
        EXPECT_EQ(key.modifiers, c.expected.modifiers) << c.name;
        EXPECT_EQ(key.characters, c.expected.characters) << c.name;
    }
    // A key outside the table is no key the recorder knows.
    EXPECT_EQ(translate(translator, Qt::Key_VolumeUp, Qt::NoModifier).key, Qt::Key_unknown);
}

} // namespace
} // namespace brevilox
