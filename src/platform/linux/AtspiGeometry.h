#pragma once

#include "platform/Accessibility.h"

#include <QRectF>

#include <atspi/atspi.h>

#include <optional>

namespace brevilox {

// Rectangles of elements and text ranges. AT-SPI reports screen rectangles in device pixels;
// toLogical() turns them into Qt's global logical coordinates.
class AtspiGeometry {
public:
    // The screen rectangle of `range` in the accessible's text, in device pixels. On the AT-SPI
    // thread.
    static std::optional<QRectF> rangeExtents(AtspiAccessible *accessible, TextRange range);
    // The accessible's screen rectangle, in device pixels. On the AT-SPI thread.
    static std::optional<QRectF> extents(AtspiAccessible *accessible);

    // Device pixels of the bus to Qt's global logical coordinates (each screen keeps its top-left;
    // distances within it shrink by its device pixel ratio). On the UI thread.
    static QRectF toLogical(const QRectF &devicePixels);
};

} // namespace brevilox
