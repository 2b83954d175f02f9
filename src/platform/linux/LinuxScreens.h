#pragma once

#include "platform/ScreenInfo.h"

#include <QList>
#include <QPointF>

namespace brevilox {

// The displays and the pointer as Qt sees them, in global logical coordinates (y down). Both fit
// the capture layer's environment callbacks as they are (e.g. `&LinuxScreens::screens`).
class LinuxScreens {
public:
    // Every screen, the primary one first; the visible frame leaves out panels and docks (as far
    // as the window manager reports its work area).
    static QList<ScreenInfo> screens();
    static QPointF pointerLocation();
};

} // namespace brevilox
