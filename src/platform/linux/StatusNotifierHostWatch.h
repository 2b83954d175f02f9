#pragma once

#include "platform/TrayHostWatch.h"

#include <QString>

class QDBusServiceWatcher;

namespace brevilox {

// Tray hosts on the session bus: a host is there when the watcher "org.kde.StatusNotifierWatcher"
// reports one registered (its IsStatusNotifierHostRegistered property). Announces the watcher's
// arrival and every host it registers, at start or whenever they appear.
class StatusNotifierHostWatch final : public TrayHostWatch {
    Q_OBJECT
public:
    static inline const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

    explicit StatusNotifierHostWatch(QObject *parent = nullptr);

    bool isHostRegistered() const override;

private:
    QDBusServiceWatcher *m_watcher = nullptr; // child
};

} // namespace brevilox
