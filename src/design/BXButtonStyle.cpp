#include "design/BXButtonStyle.h"

#include "design/BXColor.h"

namespace brevilox {

QColor BXButtonStyle::labelColor(bool dark) const
{
    if (isDisabled) {
        return (buttonType == BXButtonType::neutral ? BXColor::grey() : BXColor::fillTertiary())
            .resolved(dark);
    }
    switch (buttonType) {
    case BXButtonType::primary:
        return BXColor::navy().resolved(dark);
    case BXButtonType::secondary:
        return BXColor::white().resolved(dark);
    case BXButtonType::neutral:
    case BXButtonType::tertiary:
        return BXColor::textPrimary().resolved(dark);
    case BXButtonType::text:
        return BXColor::linkBlue().resolved(dark);
    }
    return BXColor::textPrimary().resolved(dark);
}

QColor BXButtonStyle::background(bool pressed, bool dark) const
{
    if (isDisabled) {
        if (buttonType == BXButtonType::neutral) {
            QColor color = BXColor::fillNeutral().resolved(dark);
            color.setAlphaF(color.alphaF() * 0.4f);
            return color;
        }
        return BXColor::fillTertiaryPressed().resolved(dark);
    }
    switch (buttonType) {
    case BXButtonType::primary:
        return BXColor::accentYellow().resolved(dark);
    case BXButtonType::secondary:
        return (pressed ? BXColor::fillSecondaryPressed() : BXColor::fillSecondary()).resolved(dark);
    case BXButtonType::neutral:
        return (pressed ? BXColor::fillNeutralPressed() : BXColor::fillNeutral()).resolved(dark);
    case BXButtonType::tertiary:
        return (pressed ? BXColor::fillTertiaryPressed() : BXColor::fillTertiary()).resolved(dark);
    case BXButtonType::text:
        return BXColor::white().resolved(dark);
    }
    return BXColor::fillSecondary().resolved(dark);
}

QColor BXButtonStyle::foreground(bool pressed, bool dark) const
{
    if (isDisabled) {
        return (buttonType == BXButtonType::neutral ? BXColor::grey() : BXColor::fillTertiary())
            .resolved(dark);
    }
    switch (buttonType) {
    case BXButtonType::primary:
        return (pressed ? BXColor::navyPressed() : BXColor::navy()).resolved(dark);
    case BXButtonType::secondary:
        return BXColor::white().resolved(dark);
    case BXButtonType::neutral:
    case BXButtonType::tertiary:
        return BXColor::textPrimary().resolved(dark);
    case BXButtonType::text:
        return (pressed ? BXColor::fillTertiaryPressed() : BXColor::linkBlue()).resolved(dark);
    }
    return BXColor::white().resolved(dark);
}

qreal BXButtonStyle::opacity(bool pressed) const
{
    const bool dims = buttonType == BXButtonType::primary || buttonType == BXButtonType::text;
    return pressed && dims ? 0.65 : 1.0;
}

QMarginsF BXButtonStyle::insets() const
{
    if (buttonType == BXButtonType::text) {
        return QMarginsF(0, 8, 0, 8);
    }
    if (isLargeButton) {
        return QMarginsF(hasLeadingIcon ? 12 : 16, 16, hasTrailingIcon ? 12 : 16, 16);
    }
    return QMarginsF(hasLeadingIcon ? 8 : 12, 7.5, hasTrailingIcon ? 8 : 12, 7.5);
}

} // namespace brevilox
