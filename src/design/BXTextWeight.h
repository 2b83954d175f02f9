#pragma once

#include <QFont>

namespace brevilox {

enum class BXTextWeight { bolder, medium, regular };

// bolder = semibold (DemiBold), medium = Medium, regular = Normal.
QFont::Weight fontWeight(BXTextWeight weight);

} // namespace brevilox
