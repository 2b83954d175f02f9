#pragma once

#include <QColor>
#include <QPainterPath>

#include <optional>

class QKeyEvent;
class QPainter;

namespace brevilox {

// What the design system's buttons and pills share to work from the keyboard: they take focus by Tab
// (not by a click, so a click never pulls the focus out of a text box), show it with a ring, pick with
// Space (QAbstractButton) or Return, and move on with the arrows.
class BXKeyboardFocus final {
public:
    // The ring's width; it is drawn inside the control's bounds.
    static constexpr qreal kRingWidth = 2.0;

    // The ring's colour: at 3:1 at least against every surface it is drawn on (white, the window's
    // background, a navy or yellow button, a yellow chip border).
    static QColor ringColor();

    // Draws the focus ring along `shape` (the control's outline, within its bounds).
    static void drawRing(QPainter &painter, const QPainterPath &shape);

    // Return or Enter without a modifier: the key picks the focused control. A window shortcut on
    // Return (run, Done) is matched before the key reaches the control, so those rules stay.
    static bool isActivation(const QKeyEvent *event);

    // An arrow key: true to move to the next control, false to the previous one.
    static std::optional<bool> direction(const QKeyEvent *event);
};

} // namespace brevilox
