#pragma once

namespace brevilox {

// The five looks of BXButton.
enum class BXButtonType { Primary, Secondary, Neutral, Tertiary, Text };

} // namespace brevilox
