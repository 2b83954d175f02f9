#pragma once

namespace brevilox {

// The settings window's tabs, in their order.
enum class SettingsTab { general, style, account, about };

} // namespace brevilox
