#pragma once

#include <QObject>
#include <QUrl>

namespace brevilox {

// The composition root: builds the application's object graph. (Stand-in until the coordinator
// and the tray menu land; the entry only relies on this interface.)
class Application : public QObject {
    Q_OBJECT
public:
    explicit Application(QObject *parent = nullptr);

    // The coordinator's start-up; the entry skips it under the test host.
    void start();
    // A second launch without an address.
    void reopen();
    // A brevilox-auth: address forwarded by a second launch.
    void openUrl(const QUrl &url);
};

} // namespace brevilox
