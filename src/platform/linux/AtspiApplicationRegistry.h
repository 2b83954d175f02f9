#pragma once

#include <QtGlobal>

#include <dbus/dbus.h>

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace brevilox {

// The applications the accessibility registry knows, by process: an application that is not among
// them (a plain X toolkit program, GTK with its bridge off, a browser with accessibility off) has no
// element to find, and looking for its focus only costs time.
//
// The list is read once from the registry (its root's children, each application's bus name asked
// for its process once) and then kept current from the registry's own announcements: a
// ChildrenChanged "add" or "remove" on the desktop root for every application that registers or
// goes away, and a full re-read when the registry itself is replaced. Once the bus connection is
// lost nothing is known any more. It listens with a filter of
// its own on libatspi's bus connection, added before libatspi's (which keeps every accessibility
// event it handles from later filters), instead of an AT-SPI event listener: registering a listener
// for children-changed would make every application's bridge announce every child added anywhere.
//
// Lives on the AT-SPI thread (AtspiThread owns it); knows() may be asked from any thread.
class AtspiApplicationRegistry {
public:
    AtspiApplicationRegistry() = default;
    AtspiApplicationRegistry(const AtspiApplicationRegistry &) = delete;
    AtspiApplicationRegistry &operator=(const AtspiApplicationRegistry &) = delete;

    // On the AT-SPI thread, before libatspi adds its own filter (atspi_init): starts listening.
    void attach(DBusConnection *bus);
    // On the AT-SPI thread: reads the list afresh (blocking calls to the registry and the bus).
    void readApplications();

    // Any thread. True when an application of process `pid` is registered, false when none is;
    // absent while the list is not read, or while some registered application's process is not
    // known (being asked, unreadable, or hidden behind a bus proxy, as a sandbox's is): `pid` may
    // then be that application's.
    std::optional<bool> knows(qint32 pid) const;

private:
    // An application's process: known, being asked, or not to be told (unreadable, or proxied).
    struct Process {
        enum class State { Asking, Known, Hidden } state = State::Asking;
        qint32 pid = 0;
    };

    static DBusHandlerResult filter(DBusConnection *bus, DBusMessage *message, void *self);
    void onChildrenChanged(DBusMessage *message);
    void onRegistryOwnerChanged(DBusMessage *message);
    // Asks the bus for the processes still being asked, on a job of its own (never inside the
    // filter: the bus is being dispatched there).
    void scheduleAsking();
    void askProcesses();
    Process processOf(const std::string &busName) const;
    void publish();

    // AT-SPI thread only.
    DBusConnection *m_bus = nullptr;
    std::string m_registryName; // the registry's unique bus name, once known
    std::unordered_map<std::string, Process> m_applications; // by bus name
    bool m_listed = false;
    bool m_askingScheduled = false;

    // What knows() answers from, published by the AT-SPI thread.
    mutable std::mutex m_mutex;
    bool m_publishedListed = false;
    int m_publishedUnknown = 0; // applications whose process is not known
    std::unordered_set<qint32> m_publishedPids;
};

} // namespace brevilox
