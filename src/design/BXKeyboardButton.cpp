/*
 * Keys on a button: activation keys click it, direction keys move focus next (true) or previous,
 * others go to QAbstractButton.
 */
#include "design/BXKeyboardButton.h"

#include "design/BXKeyboardFocus.h"

#include <QKeyEvent>

namespace brevilox {

void BXKeyboardButton::keyPressEvent(QKeyEvent *event)
{
    if (BXKeyboardFocus::isActivation(event)) {
        click();
        return;
    }
    if (const std::optional<bool> next = BXKeyboardFocus::direction(event)) {
        focusNextPrevChild(*next);
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace brevilox
