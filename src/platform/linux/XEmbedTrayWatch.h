#pragma once

#include "platform/linux/X11SelectionOwnerWatch.h"

#include <QObject>

namespace brevilox {

// An XEmbed tray manager owns the selection _NET_SYSTEM_TRAY_S<screen> while it runs (as the
// system tray protocol requires).
class XEmbedTrayWatch final : public QObject {
    Q_OBJECT
public:
    // `source` must outlive the watch; `screen` is the X screen number ($DISPLAY's when -1).
    explicit XEmbedTrayWatch(X11EventSource &source, int screen = -1, QObject *parent = nullptr);
    ~XEmbedTrayWatch() override;

    bool isTrayPresent() const { return m_owner.isOwned(); }

signals:
    void trayPresenceChanged(bool present);

private:
    X11SelectionOwnerWatch m_owner;
};

} // namespace brevilox
