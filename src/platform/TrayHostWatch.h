#pragma once

#include <QObject>

namespace brevilox {

// Whether the desktop has a host for tray icons (a panel that shows them), and when one may have
// come. The toolkit decides once per process how its tray icon talks to the desktop, at the first
// question about trays, so the icon must not be made before a host is there. UI thread only.
class TrayHostWatch : public QObject {
    Q_OBJECT
public:
    explicit TrayHostWatch(QObject *parent = nullptr);
    ~TrayHostWatch() override;

    // Asked afresh each time, with a short time-out: a stuck desktop must not stall the caller.
    virtual bool isHostRegistered() const = 0;

signals:
    // A host may have registered since: ask isHostRegistered() again.
    void hostMayHaveRegistered();
};

} // namespace brevilox
