/*
 * Acts as the session bus's notification daemon on a private named connection. start exports this
 * object's slots and then claims the well-known name. The destructor undoes both only after a
 * successful start, and always drops the connection.
 */
#include "NotificationServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QUuid>

namespace brevilox::test {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

// A fresh UUID gives each instance a connection name of its own.
NotificationServer::NotificationServer()
    : m_connectionName(QStringLiteral("notifications-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

NotificationServer::~NotificationServer()
{
    QDBusConnection bus(m_connectionName);
    if (m_started) {
        bus.unregisterObject(kPath);
        bus.unregisterService(kService);
    }
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool NotificationServer::start()
{
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    if (!bus.isConnected() || !bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots)) {
        return false;
    }
    m_started = bus.registerService(kService);
    return m_started;
}

uint NotificationServer::Notify(const QString &application, uint, const QString &icon, const QString &summary,
                                const QString &body, const QStringList &, const QVariantMap &, int)
{
    m_notifications.append({application, icon, summary, body});
    // The id is the notification's 1-based position, e.g. the third gets 3; replacesId, actions,
    // hints and timeout are ignored.
    return uint(m_notifications.size());
}

void NotificationServer::CloseNotification(uint) {}

QStringList NotificationServer::GetCapabilities()
{
    // Only "body" is advertised as a capability.
    return {QStringLiteral("body")};
}

// Qt turns the reference parameters into extra D-Bus output values after the returned name.
QString NotificationServer::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("Brevilox tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("notification-server");
}

} // namespace brevilox::test
