#pragma once

#include <QString>

namespace brevilox {

class PanelController;
class SettingsWindowController;

// What the first-run set-up window reaches of the coordinator: the shortcut as the user reads it,
// the completion mark, and the two places the walkthrough hands off to.
class SetupHost {
public:
    virtual ~SetupHost() = default;
    virtual QString shortcutText() const = 0;
    virtual void markSetupCompleted() = 0;
    virtual PanelController &panelController() const = 0;
    virtual SettingsWindowController &settingsController() = 0;
};

} // namespace brevilox
