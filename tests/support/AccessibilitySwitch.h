#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace brevilox::test {

// Turns the desktop session's accessibility switch (org.a11y.Status IsEnabled on the AT-SPI bus
// launcher) on or off, as the system settings do; true when the bus took it.
inline bool setAccessibilitySwitch(bool on)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Set"));
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(on));
    return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
}

} // namespace brevilox::test
