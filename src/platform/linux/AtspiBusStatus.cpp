#include "platform/linux/AtspiBusStatus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace brevilox {

namespace {

const QString statusService = QStringLiteral("org.a11y.Bus");
const QString statusPath = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString enabledProperty = QStringLiteral("IsEnabled");

QDBusMessage propertiesCall(const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(statusService, statusPath, propertiesInterface, method);
    call << statusInterface << enabledProperty;
    return call;
}

} // namespace

AtspiBusStatus::AtspiBusStatus(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(statusService, statusPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    // Asked now, answered by the time the first question comes (at start, once the tray icon is up):
    // the round trip runs beside the rest of the start instead of holding it.
    m_firstRead = bus.asyncCall(propertiesCall(QStringLiteral("Get")), 500);
}

void AtspiBusStatus::takeFirstAnswer() const
{
    QDBusPendingCall call = *m_firstRead;
    m_firstRead.reset();
    // The one wait: the first question needs the real value, and the bus launcher is part of the
    // session, not another application; the time-out bounds it as before.
    call.waitForFinished();
    const QDBusPendingReply<QDBusVariant> reply = call;
    if (reply.isValid()) {
        m_enabled = reply.value().variant().toBool();
    }
}

bool AtspiBusStatus::isEnabled() const
{
    if (m_firstRead) {
        takeFirstAnswer();
    }
    if (!m_enabled) {
        refresh();
    }
    return m_enabled;
}

void AtspiBusStatus::refresh() const
{
    if (m_refreshing) {
        return;
    }
    m_refreshing = true;
    auto *watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(propertiesCall(QStringLiteral("Get")), 2000),
        const_cast<AtspiBusStatus *>(this));
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isValid()) {
            m_enabled = reply.value().variant().toBool();
        }
        m_refreshing = false;
        watcher->deleteLater();
    });
}

void AtspiBusStatus::onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                         const QStringList &invalidated)
{
    if (interface != statusInterface) {
        return;
    }
    m_firstRead.reset(); // a switch is newer than the first read's answer
    if (changed.contains(enabledProperty)) {
        m_enabled = changed.value(enabledProperty).toBool();
    } else if (invalidated.contains(enabledProperty)) {
        refresh();
    }
}

void AtspiBusStatus::enable()
{
    QDBusMessage set = propertiesCall(QStringLiteral("Set"));
    set << QVariant::fromValue(QDBusVariant(true));
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(set, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        refresh();
        watcher->deleteLater();
    });
}

} // namespace brevilox
