#pragma once

#include <QFont>

namespace brevilox {

enum class BXTextWeight { Bolder, Medium, Regular };

// bolder = semibold (DemiBold), medium = Medium, regular = Normal.
QFont::Weight fontWeight(BXTextWeight weight);

} // namespace brevilox
