#pragma once

namespace brevilox {

// The settings window's tabs, in their order.
enum class SettingsTab { General, Style, Account, About };

} // namespace brevilox
