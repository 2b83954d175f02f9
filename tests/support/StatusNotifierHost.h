#pragma once

#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

namespace brevilox::test {

class StatusNotifierWatcherObject;

// A tray host of our own for desktop tests: it owns "org.kde.StatusNotifierWatcher" on the session
// bus, records the items that register with it, and reads and clicks an item's menu over D-Bus
// (com.canonical.dbusmenu), as a desktop panel would.
//
// Qt's tray icon calls the watcher synchronously from the UI thread, so the watcher answers from a
// thread and a bus connection of its own; and the menu calls here are asynchronous and wait while
// processing events, because the menu they read is served by this process's UI thread.
class StatusNotifierHost final : public QObject {
    Q_OBJECT
public:
    struct MenuEntry {
        int id = 0;
        QString label;       // "" for separators
        bool isSeparator = false;
        bool enabled = true;
    };

    StatusNotifierHost();
    ~StatusNotifierHost() override;

    // Takes the watcher's name and, with `withHost`, announces a host at once. False when the name
    // is taken or there is no bus.
    bool start(bool withHost = true);
    // Announces the host of a watcher started without one.
    void registerHost();

    // "<bus name><object path>" of every registered item, oldest first.
    QStringList registeredItems() const { return m_items; }
    // When the first item's registration reached the watcher's thread, on std::chrono::steady_clock
    // in nanoseconds; 0 before any. Taken as the call arrives, not when this thread next runs.
    qint64 firstRegistrationNs() const { return m_firstRegistrationNs.load(); }

    // The top level of the item's menu, in order (the item's "Menu" property, then GetLayout).
    QList<MenuEntry> menu(const QString &item) const;
    // A left click on the item's icon at (x, y). False when the call failed.
    bool activate(const QString &item, int x, int y) const;
    // Sends the "clicked" event for the menu entry `id`. False when the call failed.
    bool click(const QString &item, int id) const;

    // The same for the newest registered item, the program started last, with entries named by
    // their labels. The labels of its menu's top level, in order; none before any item.
    QStringList labels() const;
    // The id of its entry labelled `label`, or -1.
    int entryId(const QString &label) const;
    // Clicks its entry labelled `label`. False when there is none or the call failed.
    bool clickEntry(const QString &label) const;

private:
    QString menuPath(const QString &service, const QString &path) const;
    int entryId(const QString &item, const QString &label) const;

    QThread m_thread;
    StatusNotifierWatcherObject *m_watcher = nullptr; // lives on m_thread
    QString m_connectionName;
    QStringList m_items;
    std::atomic<qint64> m_firstRegistrationNs{0};
    bool m_started = false;
};

} // namespace brevilox::test
