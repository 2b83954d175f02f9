#pragma once

#include "design/BXButtonType.h"

#include <QColor>
#include <QMarginsF>

namespace brevilox {

// The look of a BXButton: colours by type, press and disabled look, and the insets around its
// content. Colours are resolved for an appearance (dark or light).
struct BXButtonStyle {
    BXButtonType buttonType = BXButtonType::Secondary;
    bool hasLeadingIcon = false;
    bool hasTrailingIcon = false;
    bool isDisabled = false;
    bool isLargeButton = false;

    // Title and icons. The disabled look ignores the press.
    QColor labelColor(bool dark) const;
    QColor background(bool pressed, bool dark) const;
    // For what in the label has no colour of its own (the progress indicator).
    QColor foreground(bool pressed, bool dark) const;
    // Primary and text buttons dim while pressed, disabled look or not.
    qreal opacity(bool pressed) const;
    // left = leading, right = trailing.
    QMarginsF insets() const;
};

} // namespace brevilox
