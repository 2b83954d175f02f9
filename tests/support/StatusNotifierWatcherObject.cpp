#include "StatusNotifierWatcherObject.h"

#include <QDBusMessage>

namespace brevilox::test {

void StatusNotifierWatcherObject::RegisterStatusNotifierItem(const QString &serviceOrPath)
{
    // Items pass their bus name, or only an object path on the caller's connection.
    const QString item = serviceOrPath.startsWith(QLatin1Char('/'))
                             ? message().service() + serviceOrPath
                             : serviceOrPath + QStringLiteral("/StatusNotifierItem");
    if (!m_items.contains(item)) {
        m_items << item;
        emit StatusNotifierItemRegistered(item);
    }
}

void StatusNotifierWatcherObject::RegisterStatusNotifierHost(const QString &) {}

void StatusNotifierWatcherObject::setHostRegistered()
{
    m_hostRegistered = true;
    emit StatusNotifierHostRegistered();
}

} // namespace brevilox::test
