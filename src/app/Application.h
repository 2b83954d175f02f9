#pragma once

#include <QObject>
#include <QUrl>

#include <memory>

namespace brevilox {

class AppModel;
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
    // A "brevilox-auth:" callback handed over by a second launch. No sign-in attempt can be
    // pending in this build, so it is dropped; the address itself is never logged.
    void openUrl(const QUrl &url);

    AppModel &appModel() const;
    TrayMenu &trayMenu() const;

private:
    struct Graph;
    std::unique_ptr<Graph> m_graph;
};

} // namespace brevilox
