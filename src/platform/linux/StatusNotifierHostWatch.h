#pragma once

#include "platform/TrayHostWatch.h"

#include <QString>

class QDBusServiceWatcher;

namespace brevilox {

class XEmbedTrayWatch;

// Tray hosts on the session bus: a host is there when the watcher "org.kde.StatusNotifierWatcher"
// reports one registered (its IsStatusNotifierHostRegistered property). Announces the watcher's
// arrival and every host it registers, at start or whenever they appear; with an XEmbed tray watch,
// also an XEmbed tray's arrival (the icon goes there while no StatusNotifier host is registered).
class StatusNotifierHostWatch final : public TrayHostWatch {
    Q_OBJECT
public:
    static inline const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

    // `xembed`, when given, must outlive the watch.
    explicit StatusNotifierHostWatch(XEmbedTrayWatch *xembed = nullptr, QObject *parent = nullptr);

    bool isHostRegistered() const override;
    bool isXEmbedTrayPresent() const override;

private:
    QDBusServiceWatcher *m_watcher = nullptr; // child
    XEmbedTrayWatch *m_xembed = nullptr;
};

} // namespace brevilox
