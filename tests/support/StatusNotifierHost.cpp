/*
 * Acts as the session bus's StatusNotifierWatcher and as a menu-reading panel for tests. The
 * constructor moves a StatusNotifierWatcherObject onto m_thread and relays its registration signal
 * twice. A direct connection stamps the first registration time on that thread, and a queued one
 * appends the item to m_items on this object's thread. start() opens a private bus connection
 * named by m_connectionName and exports the watcher from the watcher's thread; the destructor
 * undoes that before stopping the thread and dropping the connection. Item and menu calls go
 * through callAndWait, and items are "<bus name><object path>" strings split at the first slash.
 */
#include "StatusNotifierHost.h"

#include "StatusNotifierWatcherObject.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QMetaObject>
#include <QTest>
#include <QUuid>

#include <chrono>

namespace brevilox::test {

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

// Calls without blocking this thread: the answer may have to come from it.
QDBusMessage callAndWait(const QDBusMessage &message)
{
    QDBusPendingCall call = QDBusConnection::sessionBus().asyncCall(message, 5000);
    // qWaitFor processes events while polling, so a menu served by this process can answer. The 6
    // s bound outlasts the call's 5 s timeout. When it still expires, the returned empty message
    // is not a ReplyMessage, and every caller treats that as failure.
    if (!QTest::qWaitFor([&] { return call.isFinished(); }, 6000)) {
        return QDBusMessage();
    }
    return call.reply();
}

// Reads one layout node (id, properties, children as variants). Depth 0 is the root, which never
// becomes an entry; its children are read at depth 1. For example, root children 3 "Sign in…", 4 a
// separator and 5 with visible false yield entries 3 and 4.
void readLayout(const QDBusArgument &argument, QList<StatusNotifierHost::MenuEntry> &entries, int depth)
{
    int id = 0;
    QVariantMap properties;
    argument.beginStructure();
    argument >> id >> properties;
    // A missing "visible" or "enabled" property counts as true.
    if (depth == 1 && properties.value(QStringLiteral("visible"), true).toBool()) {
        StatusNotifierHost::MenuEntry entry;
        entry.id = id;
        entry.isSeparator = properties.value(QStringLiteral("type")).toString() == QLatin1String("separator");
        entry.label = properties.value(QStringLiteral("label")).toString();
        entry.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
        entries << entry;
    }
    // Every child is extracted to step through the array, so a depth-1 entry's submenu is consumed
    // without being turned into entries.
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        if (depth == 0) {
            readLayout(child.variant().value<QDBusArgument>(), entries, depth + 1);
        }
    }
    argument.endArray();
    argument.endStructure();
}

} // namespace

StatusNotifierHost::StatusNotifierHost()
    : m_connectionName(QStringLiteral("brevilox-test-tray-host-") + QUuid::createUuid().toString(QUuid::Id128))
{
    m_watcher = new StatusNotifierWatcherObject;
    m_watcher->moveToThread(&m_thread);
    // Queues the watcher's deletion to its own thread once that thread has finished.
    connect(&m_thread, &QThread::finished, m_watcher, &QObject::deleteLater);
    // Stamped before the item is queued to this thread: whoever sees the item sees the stamp.
    connect(
        m_watcher, &StatusNotifierWatcherObject::StatusNotifierItemRegistered, m_watcher,
        [this] {
            qint64 none = 0;
            const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
            // Succeeds only while the value is still 0, so only the first registration's time is
            // kept.
            m_firstRegistrationNs.compare_exchange_strong(none, now);
        },
        Qt::DirectConnection);
    // Queued because the receiver lives on this thread; m_items changes only when this thread
    // processes events.
    connect(m_watcher, &StatusNotifierWatcherObject::StatusNotifierItemRegistered, this,
            [this](const QString &item) { m_items << item; });
    m_thread.start();
}

StatusNotifierHost::~StatusNotifierHost()
{
    // Runs on the watcher's thread and blocks until done, so it must happen before quit() while
    // that thread's event loop still runs.
    if (m_started) {
        QMetaObject::invokeMethod(
            m_watcher,
            [this] {
                QDBusConnection connection(m_connectionName);
                connection.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
                connection.unregisterService(kWatcher);
            },
            Qt::BlockingQueuedConnection);
    }
    m_thread.quit();
    m_thread.wait();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool StatusNotifierHost::start(bool withHost)
{
    // A connection of its own, separate from sessionBus(), so the watcher's replies do not depend
    // on this thread.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    if (!bus.isConnected()) {
        return false;
    }
    // Exported from the watcher's own thread: QtDBus gives the object helpers that must live there.
    bool registered = false;
    // Blocking, so the captured local `registered` is set before it is read after the call.
    QMetaObject::invokeMethod(
        m_watcher,
        [this, &registered, withHost] {
            QDBusConnection connection(m_connectionName);
            if (!connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), m_watcher,
                                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                               QDBusConnection::ExportAllProperties)) {
                return;
            }
            if (!connection.registerService(kWatcher)) {
                // A taken name unexports the object again, so a failed start leaves nothing
                // registered.
                connection.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
                return;
            }
            registered = true;
            if (withHost) {
                m_watcher->setHostRegistered();
            }
        },
        Qt::BlockingQueuedConnection);
    m_started = registered;
    return registered;
}

void StatusNotifierHost::registerHost()
{
    // Runs on the watcher's thread and waits, so the property is true by the time this returns.
    QMetaObject::invokeMethod(m_watcher, &StatusNotifierWatcherObject::setHostRegistered, Qt::BlockingQueuedConnection);
}

QString StatusNotifierHost::menuPath(const QString &service, const QString &path) const
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kItemInterface << QStringLiteral("Menu");
    const QDBusMessage reply = callAndWait(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    // Get replies with a variant that wraps the object path; both layers are unwrapped, and
    // anything else yields an empty path.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
}

QList<StatusNotifierHost::MenuEntry> StatusNotifierHost::menu(const QString &item) const
{
    // For example, ":1.42/StatusNotifierItem" splits into service ":1.42" and path
    // "/StatusNotifierItem".
    const qsizetype slash = item.indexOf(QLatin1Char('/'));
    const QString service = item.left(slash);
    const QString path = menuPath(service, item.mid(slash));
    QList<MenuEntry> entries;
    if (path.isEmpty()) {
        return entries;
    }
    QDBusMessage aboutToShow = QDBusMessage::createMethodCall(service, path, kMenuInterface, QStringLiteral("AboutToShow"));
    // Tells the application the root menu (id 0) is about to show, so it can update its entries
    // before they are read. The reply is ignored.
    aboutToShow << 0;
    callAndWait(aboutToShow);
    QDBusMessage getLayout = QDBusMessage::createMethodCall(service, path, kMenuInterface, QStringLiteral("GetLayout"));
    // Parent 0 with recursion depth -1 and an empty property list requests every level with all
    // properties. The reply holds the revision first and the layout second, hence the size check
    // and at(1).
    getLayout << 0 << -1 << QStringList();
    const QDBusMessage reply = callAndWait(getLayout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
        return entries;
    }
    readLayout(reply.arguments().at(1).value<QDBusArgument>(), entries, 0);
    return entries;
}

bool StatusNotifierHost::activate(const QString &item, int x, int y) const
{
    const qsizetype slash = item.indexOf(QLatin1Char('/'));
    QDBusMessage activate =
        QDBusMessage::createMethodCall(item.left(slash), item.mid(slash), kItemInterface, QStringLiteral("Activate"));
    activate << x << y;
    return callAndWait(activate).type() == QDBusMessage::ReplyMessage;
}

bool StatusNotifierHost::click(const QString &item, int id) const
{
    const qsizetype slash = item.indexOf(QLatin1Char('/'));
    const QString service = item.left(slash);
    const QString path = menuPath(service, item.mid(slash));
    if (path.isEmpty()) {
        return false;
    }
    QDBusMessage event = QDBusMessage::createMethodCall(service, path, kMenuInterface, QStringLiteral("Event"));
    // Event takes (id, event name, variant data, timestamp); the data and timestamp are both 0.
    event << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QVariant(0))) << 0u;
    return callAndWait(event).type() == QDBusMessage::ReplyMessage;
}

QStringList StatusNotifierHost::labels() const
{
    QStringList labels;
    if (!m_items.isEmpty()) {
        // Uses the newest item, and m_items is only as current as this thread's last event
        // processing.
        for (const MenuEntry &entry : menu(m_items.constLast())) {
            labels << entry.label;
        }
    }
    return labels;
}

int StatusNotifierHost::entryId(const QString &label) const
{
    // Returns -1 both when no item has registered and when no label matches.
    return m_items.isEmpty() ? -1 : entryId(m_items.constLast(), label);
}

int StatusNotifierHost::entryId(const QString &item, const QString &label) const
{
    for (const MenuEntry &entry : menu(item)) {
        // Labels are compared exactly and the first match wins; an empty label would match a
        // separator.
        if (entry.label == label) {
            return entry.id;
        }
    }
    return -1;
}

bool StatusNotifierHost::clickEntry(const QString &label) const
{
    if (m_items.isEmpty()) {
        return false;
    }
    // Held here: reading the menu processes events, and an item registering then would be the newest.
    const QString item = m_items.constLast();
    const int id = entryId(item, label);
    // When the label is not found, no click is sent.
    return id >= 0 && click(item, id);
}

} // namespace brevilox::test
