#pragma once

#include "design/BXColor.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPalette>
#include <QRectF>

class QWidget;

namespace brevilox {

// Drawing helpers shared by the panel's views. The panel is always drawn in the light appearance,
// whatever the desktop uses, so its tokens resolve to their light values.

// A token's colour as the panel draws it.
QColor panelColor(const BXColor &token);

// The platform's default family at `pixelSize` (sizes in device-independent pixels) and `weight`.
QFont panelFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// The palette the whole panel uses: a light window, so BXColor tokens resolve light everywhere.
QPalette lightPanelPalette();

// Gives a label-like widget its font and text colour.
void styleText(QWidget *widget, int pixelSize, QFont::Weight weight, const BXColor &color);

// A rectangle with its own radius per corner (0 = square), clockwise from the top-left.
QPainterPath roundedRectPath(const QRectF &rect, qreal topLeft, qreal topRight, qreal bottomRight,
                             qreal bottomLeft);

} // namespace brevilox
