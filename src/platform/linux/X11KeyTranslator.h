#pragma once

#include "platform/KeyTranslator.h"

namespace brevilox {

class X11EventSource;

// Reads the X key code of the event (its native scan code) through the session's XKB key map at
// the first level of the first layout, so the key code and characters do not depend on the
// modifiers held. Events without a native key code (synthesised ones) fall back to their keysym,
// then to Qt's key.
class X11KeyTranslator final : public KeyTranslator {
public:
    // Without a source (no X connection) only the fallbacks are used.
    explicit X11KeyTranslator(X11EventSource *source);

    Key translate(const QKeyEvent &event) const override;

    // The keysym a Qt key stands for, for the keys of the app's table; 0 for others.
    static quint32 keysymForQtKey(int key);

private:
    X11EventSource *m_source;
};

} // namespace brevilox
