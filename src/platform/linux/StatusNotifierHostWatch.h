#pragma once

#include "platform/TrayHostWatch.h"

#include <QPointer>
#include <QString>

class QDBusServiceWatcher;

namespace brevilox {

class XEmbedTrayWatch;

// Tray hosts on the session bus: a host is there when the watcher "org.kde.StatusNotifierWatcher"
// reports one registered (its IsStatusNotifierHostRegistered property). Announces the watcher's
// arrival and every host it registers, at start or whenever they appear; with an XEmbed tray watch,
// also an XEmbed tray's arrival (the icon goes there while no StatusNotifier host is registered).
//
// Made first thing at start, it asks only what the icon needs at once: the bus signals it follows
// are subscribed to on the event loop's first turn (then it announces once, for a host that came in
// between), and the XEmbed watch, which needs an X connection of its own, may be handed in later.
class StatusNotifierHostWatch final : public TrayHostWatch {
    Q_OBJECT
public:
    static inline const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

    explicit StatusNotifierHostWatch(XEmbedTrayWatch *xembed = nullptr, QObject *parent = nullptr);

    // Follows an XEmbed tray from now on, and announces one that is already there.
    void setXEmbedWatch(XEmbedTrayWatch *xembed);

    bool isHostRegistered() const override;
    bool isXEmbedTrayPresent() const override;

private:
    void startWatching();

    QDBusServiceWatcher *m_watcher = nullptr; // child
    QPointer<XEmbedTrayWatch> m_xembed;
};

} // namespace brevilox
