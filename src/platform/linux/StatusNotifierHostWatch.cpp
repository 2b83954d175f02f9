#include "platform/linux/StatusNotifierHostWatch.h"

#include "platform/linux/XEmbedTrayWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMetaObject>

namespace brevilox {

StatusNotifierHostWatch::StatusNotifierHostWatch(XEmbedTrayWatch *xembed, QObject *parent) : TrayHostWatch(parent)
{
    if (xembed) {
        setXEmbedWatch(xembed);
    }
    // On the first turn of the event loop: subscribing waits on the bus thread twice, and the
    // question the icon is made on does not need it.
    QMetaObject::invokeMethod(this, &StatusNotifierHostWatch::startWatching, Qt::QueuedConnection);
}

void StatusNotifierHostWatch::setXEmbedWatch(XEmbedTrayWatch *xembed)
{
    if (m_xembed) {
        disconnect(m_xembed, nullptr, this, nullptr);
    }
    m_xembed = xembed;
    if (!m_xembed) {
        return;
    }
    connect(m_xembed, &XEmbedTrayWatch::trayPresenceChanged, this, [this](bool present) {
        if (present) {
            emit hostMayHaveRegistered();
        }
    });
    if (m_xembed->isTrayPresent()) {
        emit hostMayHaveRegistered();
    }
}

void StatusNotifierHostWatch::startWatching()
{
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
    // A watcher or host that came before the subscriptions took effect was announced to nobody.
    emit hostMayHaveRegistered();
}

bool StatusNotifierHostWatch::isXEmbedTrayPresent() const
{
    return m_xembed && m_xembed->isTrayPresent();
}

bool StatusNotifierHostWatch::isHostRegistered() const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    // A plain property read with a short time-out: a stuck watcher must not stall the start. One
    // round trip: with no watcher the bus answers with an error at once, and never starts one.
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, QStringLiteral("/StatusNotifierWatcher"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get.setAutoStartService(false);
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

} // namespace brevilox
