// The key map of the running X server: the key code and characters come from the key's first
// level, whatever modifiers are held.
#include "platform/linux/X11EventSource.h"
#include "platform/linux/X11KeyTranslator.h"

#include <QKeyEvent>
#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace brevilox {
namespace {

TEST(X11KeyTranslatorDesktopTest, ShiftedKeyGivesItsUnmodifiedCharacter)
{
    X11EventSource source;
    ASSERT_TRUE(source.isValid());
    quint32 mKeycode = 0;
    for (quint32 keycode = 8; keycode < 256 && mKeycode == 0; ++keycode) {
        if (source.baseKeysym(uint8_t(keycode)) == XK_m) {
            mKeycode = keycode;
        }
    }
    ASSERT_NE(mKeycode, 0u) << "the server's key map has no M key";
    const X11KeyTranslator translator(&source);
    // Shift+M as X reports it: the shifted keysym, but the key's own code.
    const QKeyEvent event(QEvent::KeyPress, Qt::Key_M, Qt::ShiftModifier | Qt::ControlModifier, mKeycode, XK_M, 0,
                          QStringLiteral("M"));
    const KeyTranslator::Key key = translator.translate(event);
    EXPECT_EQ(key.key, Qt::Key_M);
    EXPECT_EQ(key.modifiers, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(key.characters, QStringLiteral("m"));
}

} // namespace
} // namespace brevilox
