#include "platform/linux/StatusNotifierHostWatch.h"

#include "platform/linux/XEmbedTrayWatch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace brevilox {

StatusNotifierHostWatch::StatusNotifierHostWatch(XEmbedTrayWatch *xembed, QObject *parent)
    : TrayHostWatch(parent), m_xembed(xembed)
{
    if (m_xembed) {
        connect(m_xembed, &XEmbedTrayWatch::trayPresenceChanged, this, [this](bool present) {
            if (present) {
                emit hostMayHaveRegistered();
            }
        });
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    m_watcher = new QDBusServiceWatcher(kWatcherService, bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &TrayHostWatch::hostMayHaveRegistered);
    // The watcher may come before any host; the host's arrival is announced by the watcher (a
    // match on the well-known name follows whoever owns it later).
    bus.connect(kWatcherService, QStringLiteral("/StatusNotifierWatcher"), kWatcherService,
                QStringLiteral("StatusNotifierHostRegistered"), this, SIGNAL(hostMayHaveRegistered()));
}

bool StatusNotifierHostWatch::isXEmbedTrayPresent() const
{
    return m_xembed && m_xembed->isTrayPresent();
}

bool StatusNotifierHostWatch::isHostRegistered() const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kWatcherService)) {
        return false;
    }
    // A plain property read with a short time-out: a stuck watcher must not stall the start.
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, QStringLiteral("/StatusNotifierWatcher"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

} // namespace brevilox
