#pragma once

#include <QObject>

class QSocketNotifier;

namespace brevilox {

// Turns SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C in the starting terminal, `kill`) into an
// ordinary end of the event loop, so that what runs at quit — the settings' last coalesced save —
// runs for them too instead of the process dying with it. The handler only writes a byte to a
// socket; the quit happens on the UI thread.
//
// A quit is never asked of the windows. Qt's own quit (QCoreApplication::quit, the tray's Quit)
// first closes every window and gives up when one refuses, as a message box without an escape
// button does; so while this object lives, every quit request of the application ends the event
// loop at once, and windows still open go with the application.
//
// The handlers go in first thing in main (install()), before the instance is claimed: a signal
// that arrives before the event loop runs waits in the socket and quits the loop as it starts.
class QuitSignals final : public QObject {
    Q_OBJECT
public:
    // Installs the handlers once for the process; false when that was not possible (the default
    // signal behaviour stays). Needs no application object.
    static bool install();

    // Watches the socket; needs the application object. Installs the handlers when install() has
    // not run yet.
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    // False when the handlers could not be installed (the default signal behaviour stays).
    bool isActive() const { return m_notifier != nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void handle(int signal);
    void onSignal();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace brevilox
