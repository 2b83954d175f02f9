#include "platform/linux/X11KeyTranslator.h"

#include "platform/linux/X11EventSource.h"
#include "platform/linux/X11KeyMap.h"

#include <QKeyEvent>

#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

namespace brevilox {

X11KeyTranslator::X11KeyTranslator(X11EventSource *source) : m_source(source) {}

quint32 X11KeyTranslator::keysymForQtKey(int key)
{
    // Latin letters, digits and punctuation: Qt's key is the character (letters upper case).
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        return (key >= Qt::Key_A && key <= Qt::Key_Z) ? quint32(key - Qt::Key_A + XK_a) : quint32(key);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        return XK_F1 + quint32(key - Qt::Key_F1);
    }
    switch (key) {
    case Qt::Key_Return: return XK_Return;
    case Qt::Key_Enter: return XK_KP_Enter;
    case Qt::Key_Tab: return XK_Tab;
    case Qt::Key_Backspace: return XK_BackSpace;
    case Qt::Key_Delete: return XK_Delete;
    case Qt::Key_Escape: return XK_Escape;
    case Qt::Key_Home: return XK_Home;
    case Qt::Key_End: return XK_End;
    case Qt::Key_PageUp: return XK_Prior;
    case Qt::Key_PageDown: return XK_Next;
    case Qt::Key_Left: return XK_Left;
    case Qt::Key_Right: return XK_Right;
    case Qt::Key_Up: return XK_Up;
    case Qt::Key_Down: return XK_Down;
    case Qt::Key_Shift: return XK_Shift_L;
    case Qt::Key_Control: return XK_Control_L;
    case Qt::Key_Alt: return XK_Alt_L;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return XK_Super_L;
    case Qt::Key_Super_R: return XK_Super_R;
    case Qt::Key_CapsLock: return XK_Caps_Lock;
    default: return 0;
    }
}

KeyTranslator::Key X11KeyTranslator::translate(const QKeyEvent &event) const
{
    quint32 keysym = 0;
    const quint32 xKeycode = event.nativeScanCode();
    if (m_source && xKeycode > 7 && xKeycode < 256) {
        keysym = m_source->baseKeysym(static_cast<uint8_t>(xKeycode));
    }
    if (keysym == 0) {
        keysym = event.nativeVirtualKey();
    }
    if (keysym == 0) {
        keysym = keysymForQtKey(event.key());
    }

    Key key;
    key.key = X11KeyMap::keyForKeysym(keysym);
    key.modifiers =
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    char utf8[16] = {};
    if (keysym != 0 && xkb_keysym_to_utf8(keysym, utf8, sizeof utf8) > 1) {
        const QString text = QString::fromUtf8(utf8);
        // Control characters (Return, Tab, Escape, Backspace) type nothing a user could read.
        if (!(text.size() == 1 && (text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7F))) {
            key.characters = text;
        }
    }
    return key;
}

} // namespace brevilox
