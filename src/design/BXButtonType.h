#pragma once

namespace brevilox {

// The five looks of BXButton.
enum class BXButtonType { primary, secondary, neutral, tertiary, text };

} // namespace brevilox
