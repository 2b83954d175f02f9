#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace brevilox {

// The whole palette of a window that stays light whatever the desktop's theme: every role set, so
// nothing is left to a dark desktop palette (placeholders and the shades Qt draws frames with
// included), and a disabled group whose text is greyed. Children that colour one role build their
// palette empty (QPalette()) and set that role alone, so the rest still comes from the window: a
// copy of a widget's palette taken before it joins the window carries the desktop's colours, and
// setting it would fix them all.
class BXLightPalette final {
public:
    static QPalette make(const QColor &window);
    // A widget under a style sheet takes the desktop's palette instead of its parent's (Qt's rule),
    // so a light window's styled widget would draw dark text, buttons and frames: this gives
    // `widget` and the children it has now the light palette explicitly.
    static void holdOnStyled(QWidget &widget, const QColor &window);
};

} // namespace brevilox
