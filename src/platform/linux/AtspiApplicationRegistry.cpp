/*
 * Keeps the AT-SPI registry's applications by process on the AT-SPI thread, and publishes a
 * snapshot that knows() reads under a mutex from any thread. readApplications() takes the full
 * list with one blocking call and then asks the bus for each application's process. After that,
 * filter() sends the registry's ChildrenChanged and NameOwnerChanged signals to handlers that add,
 * remove or reset entries. Processes of newly added applications are looked up later in a posted
 * job, because blocking calls cannot run inside the filter. Every change ends in publish().
 */
#include "platform/linux/AtspiApplicationRegistry.h"

#include "base/LogCategories.h"
#include "platform/linux/AtspiThread.h"

#include <QFile>

#include <cstring>

namespace brevilox {

namespace {

constexpr const char *registryName = "org.a11y.atspi.Registry";
constexpr const char *rootPath = "/org/a11y/atspi/accessible/root";
constexpr const char *eventInterface = "org.a11y.atspi.Event.Object";
// Each blocking call holds the AT-SPI thread for at most one second.
constexpr int callTimeoutMs = 1000;

// A method call answered within the time-out; null on any error.
DBusMessage *call(DBusConnection *bus, DBusMessage *message)
{
    // The message is owned by this function: it is released after sending, and a null message
    // (from a failed allocation upstream) gives a null reply without sending anything.
    if (!message) {
        return nullptr;
    }
    DBusError error;
    dbus_error_init(&error);
    DBusMessage *reply = dbus_connection_send_with_reply_and_block(bus, message, callTimeoutMs, &error);
    dbus_message_unref(message);
    // The error is freed without being read, so callers see any failure only as a null reply.
    dbus_error_free(&error);
    return reply;
}

// The (bus name, object path) reference `iter` points at.
std::optional<std::pair<std::string, std::string>> referenceAt(DBusMessageIter *iter)
{
    // The reference must have the "(so)" shape; any other shape yields nullopt instead of reading
    // the fields as the wrong types.
    if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_STRUCT) {
        return std::nullopt;
    }
    DBusMessageIter fields;
    dbus_message_iter_recurse(iter, &fields);
    if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_STRING) {
        return std::nullopt;
    }
    const char *name = nullptr;
    dbus_message_iter_get_basic(&fields, &name);
    dbus_message_iter_next(&fields);
    if (dbus_message_iter_get_arg_type(&fields) != DBUS_TYPE_OBJECT_PATH) {
        return std::nullopt;
    }
    const char *path = nullptr;
    dbus_message_iter_get_basic(&fields, &path);
    // The strings are copied because they point into the message, which the caller releases
    // afterwards.
    return std::make_pair(std::string(name), std::string(path));
}

// A sandbox's applications reach the bus through a proxy, which the bus then names as their
// process.
bool isBusProxy(qint32 pid)
{
    // If the process is gone or /proc cannot be read, open fails and the process does not count as
    // a proxy.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "xdg-dbus-proxy";
}

} // namespace

void AtspiApplicationRegistry::attach(DBusConnection *bus)
{
    m_bus = bus;
    // No free function is passed, so this registry must outlive the connection's filter list.
    dbus_connection_add_filter(bus, &AtspiApplicationRegistry::filter, this, nullptr);
    // libatspi asks for these signals too (for every sender); asked here as well so that this list
    // does not depend on that. Neither waits for the bus's answer.
    dbus_bus_add_match(bus,
                       "type='signal',sender='org.a11y.atspi.Registry',path='/org/a11y/atspi/accessible/root',"
                       "interface='org.a11y.atspi.Event.Object',member='ChildrenChanged'",
                       nullptr);
    // arg0 narrows NameOwnerChanged to the registry's own name rather than every name on the bus.
    dbus_bus_add_match(bus,
                       "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                       "member='NameOwnerChanged',arg0='org.a11y.atspi.Registry'",
                       nullptr);
}

void AtspiApplicationRegistry::readApplications()
{
    if (!m_bus) {
        return;
    }
    DBusMessage *reply = call(m_bus, dbus_message_new_method_call(registryName, rootPath, "org.a11y.atspi.Accessible",
                                                                  "GetChildren"));
    // The list is cleared before the reply is checked, so a failed read leaves m_listed false and
    // knows() answers nullopt.
    m_applications.clear();
    m_listed = false;
    if (reply && std::strcmp(dbus_message_get_signature(reply), "a(so)") == 0) {
        if (const char *sender = dbus_message_get_sender(reply)) {
            // The sender's unique name is kept so that onChildrenChanged() can ignore
            // announcements from the applications themselves.
            m_registryName = sender;
        }
        DBusMessageIter iter;
        DBusMessageIter list;
        dbus_message_iter_init(reply, &iter);
        dbus_message_iter_recurse(&iter, &list);
        while (dbus_message_iter_get_arg_type(&list) != DBUS_TYPE_INVALID) {
            if (const auto reference = referenceAt(&list)) {
                // Each entry costs one more blocking call to the bus; a bus name that appears
                // twice overwrites the same key.
                m_applications[reference->first] = processOf(reference->first);
            }
            dbus_message_iter_next(&list);
        }
        m_listed = true;
    }
    if (reply) {
        dbus_message_unref(reply);
    }
    qCDebug(lcPlatform) << "accessibility: the registry" << (m_listed ? "lists" : "could not be read;")
                        << m_applications.size() << "applications";
    publish();
}

DBusHandlerResult AtspiApplicationRegistry::filter(DBusConnection *, DBusMessage *message, void *self)
{
    auto *registry = static_cast<AtspiApplicationRegistry *>(self);
    if (dbus_message_is_signal(message, eventInterface, "ChildrenChanged") && dbus_message_has_path(message, rootPath)) {
        registry->onChildrenChanged(message);
    } else if (dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
        registry->onRegistryOwnerChanged(message);
    } else if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) {
        // No announcement reaches us any more: the list can no longer be trusted to be current.
        registry->m_applications.clear();
        // Dropping m_listed makes knows() undecided for every pid until the list is read again.
        registry->m_listed = false;
        registry->publish();
    }
    // Always passed on: libatspi keeps its own desktop from the same announcements.
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

void AtspiApplicationRegistry::onChildrenChanged(DBusMessage *message)
{
    // Every application announces its own windows on a root object of the same path; only the
    // registry's announcements are about applications. Before the registry's name is known, an
    // application root named as the child (never a window's path) tells them apart.
    const char *sender = dbus_message_get_sender(message);
    // Once the registry's name is known, a signal with no sender or with any other sender is
    // ignored.
    if (!m_registryName.empty() && (!sender || m_registryName != sender)) {
        return;
    }
    DBusMessageIter iter;
    if (!dbus_message_iter_init(message, &iter) || dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRING) {
        return;
    }
    const char *detail = nullptr;
    dbus_message_iter_get_basic(&iter, &detail);
    // The signal carries the detail string, two integers and then a variant, so three steps land
    // on the variant. If the message is shorter, the type check below sees a non-variant and
    // returns.
    for (int skip = 0; skip < 3; ++skip) { // the detail, then two numbers
        dbus_message_iter_next(&iter);
    }
    if (dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_VARIANT) {
        return;
    }
    DBusMessageIter variant;
    dbus_message_iter_recurse(&iter, &variant);
    const auto child = referenceAt(&variant);
    // Before the registry's name is known, a child counts only if it is at the root path and is
    // not the sender itself.
    if (!child || (m_registryName.empty() && (child->second != rootPath || (sender && child->first == sender)))) {
        return;
    }
    // The detail is matched by prefix, so any detail that begins with "add" or "remove" is
    // accepted.
    if (std::strncmp(detail, "add", 3) == 0) {
        // emplace fails on a bus name already listed, so a repeated add neither asks again nor
        // publishes. A new entry starts as Asking, and knows() stays nullopt for unlisted pids
        // until its process is resolved.
        if (m_applications.emplace(child->first, Process{}).second) {
            qCDebug(lcPlatform) << "accessibility: an application registered";
            scheduleAsking();
            publish();
        }
    } else if (std::strncmp(detail, "remove", 6) == 0) {
        // Removing a bus name that is not listed changes nothing and publishes nothing.
        if (m_applications.erase(child->first) > 0) {
            qCDebug(lcPlatform) << "accessibility: an application left the registry";
            publish();
        }
    }
}

void AtspiApplicationRegistry::onRegistryOwnerChanged(DBusMessage *message)
{
    const char *name = nullptr;
    const char *oldOwner = nullptr;
    const char *newOwner = nullptr;
    // A signal whose arguments are not three strings fails here and is ignored.
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner, DBUS_TYPE_STRING,
                               &newOwner, DBUS_TYPE_INVALID) ||
        std::strcmp(name, registryName) != 0) {
        return;
    }
    // A new registry starts with no applications; they register with it again, and its list is
    // read afresh. Until then nothing is known.
    qCDebug(lcPlatform) << "accessibility: the registry was replaced";
    m_registryName = newOwner;
    m_applications.clear();
    m_listed = false;
    publish();
    // An empty new owner means the registry has left, so there is nothing to read. Otherwise the
    // read is posted rather than run here, since this handler runs inside the filter.
    if (newOwner[0] != '\0') {
        AtspiThread::instance().post([this] { readApplications(); });
    }
}

void AtspiApplicationRegistry::scheduleAsking()
{
    // A burst of adds shares one pending job.
    if (m_askingScheduled) {
        return;
    }
    m_askingScheduled = true;
    AtspiThread::instance().post([this] { askProcesses(); });
}

void AtspiApplicationRegistry::askProcesses()
{
    // The flag is cleared first, so an add that arrives after this job has started schedules a job
    // of its own.
    m_askingScheduled = false;
    for (auto &[busName, process] : m_applications) {
        if (process.state == Process::State::Asking) {
            // Only Asking entries are asked; Known and Hidden entries keep their answers.
            process = processOf(busName);
        }
    }
    publish();
}

AtspiApplicationRegistry::Process AtspiApplicationRegistry::processOf(const std::string &busName) const
{
    DBusMessage *request = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                                                        "GetConnectionUnixProcessID");
    const char *name = busName.c_str();
    if (request) {
        dbus_message_append_args(request, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    }
    DBusMessage *reply = call(m_bus, request);
    dbus_uint32_t pid = 0;
    const bool read = reply && dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &pid, DBUS_TYPE_INVALID);
    if (reply) {
        dbus_message_unref(reply);
    }
    // A failed read, a zero pid or a proxy all give Hidden, which publish() counts as unknown, so
    // knows() stays undecided instead of answering false.
    if (!read || pid == 0 || isBusProxy(qint32(pid))) {
        return Process{Process::State::Hidden, 0};
    }
    return Process{Process::State::Known, qint32(pid)};
}

void AtspiApplicationRegistry::publish()
{
    std::unordered_set<qint32> pids;
    int unknown = 0;
    for (const auto &[busName, process] : m_applications) {
        if (process.state == Process::State::Known) {
            pids.insert(process.pid);
        } else {
            // Asking and Hidden entries both count here. For example, {A: Known 100, B: Hidden}
            // gives pids {100} and one unknown: knows(100) is true, and knows(200) is nullopt.
            ++unknown;
        }
    }
    // The set is built before locking, so the lock covers only the swap that readers see.
    const std::lock_guard lock(m_mutex);
    m_publishedListed = m_listed;
    m_publishedUnknown = unknown;
    m_publishedPids = std::move(pids);
}

std::optional<bool> AtspiApplicationRegistry::knows(qint32 pid) const
{
    const std::lock_guard lock(m_mutex);
    if (!m_publishedListed) {
        return std::nullopt;
    }
    if (m_publishedPids.count(pid) > 0) {
        return true;
    }
    // No listed application has this pid, but an unresolved one might be its process.
    if (m_publishedUnknown > 0) {
        return std::nullopt;
    }
    return false;
}

} // namespace brevilox
