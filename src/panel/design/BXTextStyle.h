#pragma once

#include "panel/design/BXTextWeight.h"

#include <QFont>

namespace brevilox {

// The type scale: a style carries only a size (1 pt = 1 device-independent pixel).
enum class BXTextStyle { headingXL, headingL, headingS, bodyXL, bodyL, bodyM, bodyS };

int pixelSize(BXTextStyle style);

// The platform's default family at the style's size and the weight's system weight.
QFont bxFont(BXTextStyle style, BXTextWeight weight);

} // namespace brevilox
