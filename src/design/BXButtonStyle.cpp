/*
 * Maps a button's type, press and disabled flag to resolved colours, and its type and icon flags
 * to content insets. Each colour comes from an appearance-aware token resolved for dark or light.
 * The disabled branch comes first in each colour method, so a disabled button ignores the press
 * for colour, while opacity still dims it. Insets shrink on whichever side carries an icon.
 */
#include "design/BXButtonStyle.h"

#include "design/BXColor.h"

namespace brevilox {

QColor BXButtonStyle::labelColor(bool dark) const
{
    // Disabled neutral buttons use grey; every other disabled type uses the tertiary fill.
    if (isDisabled) {
        return (buttonType == BXButtonType::Neutral ? BXColor::grey() : BXColor::fillTertiary())
            .resolved(dark);
    }
    switch (buttonType) {
    case BXButtonType::Primary:
        return BXColor::navy().resolved(dark);
    case BXButtonType::Secondary:
        return BXColor::white().resolved(dark);
    case BXButtonType::Neutral:
    case BXButtonType::Tertiary:
        return BXColor::textPrimary().resolved(dark);
    case BXButtonType::Text:
        return BXColor::linkBlue().resolved(dark);
    }
    // Reached only for a value outside the five enumerators.
    return BXColor::textPrimary().resolved(dark);
}

QColor BXButtonStyle::background(bool pressed, bool dark) const
{
    if (isDisabled) {
        if (buttonType == BXButtonType::Neutral) {
            QColor color = BXColor::fillNeutral().resolved(dark);
            // The token's own alpha is scaled to 40%, e.g. an alpha of 0.1 becomes 0.04.
            color.setAlphaF(color.alphaF() * 0.4f);
            return color;
        }
        return BXColor::fillTertiaryPressed().resolved(dark);
    }
    switch (buttonType) {
    case BXButtonType::Primary:
        return BXColor::accentYellow().resolved(dark);
    case BXButtonType::Secondary:
        // Only secondary, neutral and tertiary change background when pressed; primary and text
        // keep theirs and give press feedback through opacity instead.
        return (pressed ? BXColor::fillSecondaryPressed() : BXColor::fillSecondary()).resolved(dark);
    case BXButtonType::Neutral:
        return (pressed ? BXColor::fillNeutralPressed() : BXColor::fillNeutral()).resolved(dark);
    case BXButtonType::Tertiary:
        return (pressed ? BXColor::fillTertiaryPressed() : BXColor::fillTertiary()).resolved(dark);
    case BXButtonType::Text:
        return BXColor::white().resolved(dark);
    }
    return BXColor::fillSecondary().resolved(dark);
}

QColor BXButtonStyle::foreground(bool pressed, bool dark) const
{
    if (isDisabled) {
        return (buttonType == BXButtonType::Neutral ? BXColor::grey() : BXColor::fillTertiary())
            .resolved(dark);
    }
    switch (buttonType) {
    case BXButtonType::Primary:
        // The press darkens the primary spinner's navy, although its label colour stays the same.
        return (pressed ? BXColor::navyPressed() : BXColor::navy()).resolved(dark);
    case BXButtonType::Secondary:
        return BXColor::white().resolved(dark);
    case BXButtonType::Neutral:
    case BXButtonType::Tertiary:
        return BXColor::textPrimary().resolved(dark);
    case BXButtonType::Text:
        return (pressed ? BXColor::fillTertiaryPressed() : BXColor::linkBlue()).resolved(dark);
    }
    return BXColor::white().resolved(dark);
}

qreal BXButtonStyle::opacity(bool pressed) const
{
    const bool dims = buttonType == BXButtonType::Primary || buttonType == BXButtonType::Text;
    // Example: a pressed primary button gives 0.65, while a pressed secondary one stays at 1.0.
    return pressed && dims ? 0.65 : 1.0;
}

QMarginsF BXButtonStyle::insets() const
{
    if (buttonType == BXButtonType::Text) {
        // Text buttons have no horizontal inset, so their content sits flush with the widget's
        // sides.
        return QMarginsF(0, 8, 0, 8);
    }
    if (isLargeButton) {
        // A side with an icon gets 4 less than a side without one; for example, a large button
        // with only a leading icon gets 12, 16, 16, 16.
        return QMarginsF(hasLeadingIcon ? 12 : 16, 16, hasTrailingIcon ? 12 : 16, 16);
    }
    return QMarginsF(hasLeadingIcon ? 8 : 12, 7.5, hasTrailingIcon ? 8 : 12, 7.5);
}

} // namespace brevilox
