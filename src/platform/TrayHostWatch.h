#pragma once

#include <QObject>

namespace brevilox {

// Whether the desktop has a host for tray icons (a panel that shows them), and when one may have
// come. The toolkit decides once per process how its tray icon talks to the desktop, at the first
// question about trays: over the session bus when a StatusNotifier host is registered then, else
// as an X window embedded in an XEmbed tray. So the icon must not be made before a host of either
// kind is there. UI thread only.
class TrayHostWatch : public QObject {
    Q_OBJECT
public:
    // Where an icon made now would show.
    enum class Kind { None, StatusNotifier, XEmbed };

    explicit TrayHostWatch(QObject *parent = nullptr);
    ~TrayHostWatch() override;

    // A StatusNotifier host. Asked afresh each time, with a short time-out: a stuck desktop must
    // not stall the caller.
    virtual bool isHostRegistered() const = 0;
    // An XEmbed tray manager (the older protocol of stand-alone trays and many bars).
    virtual bool isXEmbedTrayPresent() const { return false; }

    // A StatusNotifier host wins when both are there: the toolkit would take it anyway.
    Kind hostKind() const;

signals:
    // A host of either kind may have come since: ask hostKind() again.
    void hostMayHaveRegistered();
};

} // namespace brevilox
