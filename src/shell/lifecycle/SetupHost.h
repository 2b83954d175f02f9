#pragma once

#include <QPointF>
#include <QString>

namespace brevilox {

class PanelController;
class SettingsWindowController;

// What the first-run set-up window reaches of the coordinator: the shortcut as the user reads it,
// the completion mark, and the two places the walkthrough hands off to (the command panel, opened
// by the coordinator so that it knows the panel is set-up's, and the settings window).
class SetupHost {
public:
    virtual ~SetupHost() = default;
    virtual QString shortcutText() const = 0;
    virtual void markSetupCompleted() = 0;
    virtual PanelController &panelController() const = 0;
    // Opens the command panel near `point` for set-up's farewell: no selection is read.
    virtual void openPanelAfterSetup(const QPointF &point) = 0;
    virtual SettingsWindowController &settingsController() = 0;
};

} // namespace brevilox
