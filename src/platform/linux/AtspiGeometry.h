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
    // An answered rectangle as a rectangle, or none: no answer, (-1, -1, -1, -1), a negative size,
    // or an empty rectangle at the origin (browsers answer 0,0 0×0 for text not laid out yet).
    static std::optional<QRectF> fromAnswer(const AtspiRect *answer);

    // Device pixels of the bus to Qt's global logical coordinates (each screen keeps its top-left;
    // distances within it shrink by its device pixel ratio). On the UI thread.
    static QRectF toLogical(const QRectF &devicePixels);
};

} // namespace brevilox
