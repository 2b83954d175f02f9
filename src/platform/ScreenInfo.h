#pragma once

#include <QRectF>

namespace brevilox {

// One display, in global logical coordinates (origin at the primary screen's top left, y down).
// `visibleFrame` leaves out panels and docks. Screen lists are in the system's order, primary first.
struct ScreenInfo {
    QRectF frame;
    QRectF visibleFrame;

    bool operator==(const ScreenInfo &) const = default;
};

} // namespace brevilox
