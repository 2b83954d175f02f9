#pragma once

#include "shell/settings/SettingsTab.h"

#include <QObject>
#include <QUrl>

class QWidget;

#include <memory>

namespace brevilox {

class AppModel;
class GeneralSettingsModel;
class KeyTranslator;
class SoftwareUpdates;
class TrayMenu;

// The composition root: the one place where the Linux implementations of the platform interfaces
// meet the logic. Creating it builds the whole object graph and reads settings only; nothing
// listens, polls or talks to the network before start().
class Application : public QObject {
    Q_OBJECT
public:
    explicit Application(QObject *parent = nullptr);
    ~Application() override;

    // The start-up sequence (language, analytics, hotkey, session refresh, watcher, trust poll,
    // set-up check). Not run under the test host.
    void start();
    // A second launch: the set-up window while set-up is incomplete, else the settings window on
    // the tab shown last.
    void reopen();
    // A URL handed over by a second launch goes to the sign-in callback router, which drops it
    // unless a sign-in attempt waits for it; the address itself is never logged.
    void openUrl(const QUrl &url);

    // The settings window's pane for `tab`, made afresh (the window owns it); nothing for the tabs
    // whose panes are built elsewhere. The General pane shares the one model of the run.
    QWidget *createSettingsPane(SettingsTab tab);
    GeneralSettingsModel &generalSettings() const;
    // Turns key presses in our windows into the app's key vocabulary (the shortcut recorder).
    const KeyTranslator &keyTranslator() const;
    // Present only after start() and only when an update feed and its key are configured.
    SoftwareUpdates *softwareUpdates() const;

    AppModel &appModel() const;
    TrayMenu &trayMenu() const;

private:
    struct Graph;
    std::unique_ptr<Graph> m_graph;
};

} // namespace brevilox
