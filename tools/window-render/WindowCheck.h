#pragma once

#include <QStringList>

class QWidget;

namespace brevilox::render {

// Looks at a shown window as a user would, from its rendered pixels and its widgets' geometry:
//  - a label or button whose text does not fit its box (cut, elided or clipped by what holds it);
//  - text a user must read below 4.5:1 against the background it is drawn on (disabled controls
//    and empty fields' prompts aside): the background is the commonest colour in the text's box,
//    the text colour the pixel there that stands out most (so an icon in the same box can only
//    hide a weak text, never fail a good one);
//  - a control that Tab reaches whose focus ring is below 3:1 against what it is drawn over, or
//    that shows no focus at all: the window is rendered with and without the focus on it, and the
//    ring is the commonest colour among the pixels that changed.
// Each problem is one line naming the window, the widget and the measure.
class WindowCheck final {
public:
    static QStringList inspect(QWidget &window, const QString &name, double scale);
};

} // namespace brevilox::render
