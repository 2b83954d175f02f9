#pragma once

#include "design/BXTextWeight.h"

#include <QFont>

namespace brevilox {

// The type scale: a style carries only a size (sizes in device-independent pixels).
enum class BXTextStyle { HeadingXL, HeadingL, HeadingS, BodyXL, BodyL, BodyM, BodyS };

int pixelSize(BXTextStyle style);

// The platform's default family at the style's size and the weight's system weight.
QFont bxFont(BXTextStyle style, BXTextWeight weight);

} // namespace brevilox
