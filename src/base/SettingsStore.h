#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <future>
#include <optional>

namespace brevilox {

class Scheduler;

// A typed key/value store persisted as one JSON file. Reads are strict by type: a value of another
// type reads as absent, so a stored false comes back as a bool and never as "missing". Byte data
// is stored as {"$data": "<base64>"}. Safe to use from any thread; changes are announced with
// valueChanged(key), those made by another process too.
//
// Writes are cheap: a set changes memory at once and queues a save; every set made before the
// owning thread's event loop runs again goes out in one save, on a worker thread, and a save that
// follows another waits a short gap (saveGap) so that a stream of sets costs a few saves, not one
// each. A save takes an exclusive lock on a file next to the store (an OS lock, so a writer that
// died holding it holds nothing), re-reads the file only when someone else replaced it since we
// last saw it, lays our changes over it and replaces it atomically, so two processes writing one
// store keep each other's keys. Another process's changes are picked up by watching the file,
// merged on the worker and announced like ours; our own replacements are recognised by the
// file's identity and cost no read. flush() writes what is pending and waits; it runs at
// aboutToQuit and on destruction, so a normal quit loses nothing. A crash loses the sets made
// since the last return to the event loop, plus those waiting out the gap or a running save.
//
// When the file cannot be kept (its folder is read-only or is a file, a folder stands where the
// file should be, the file cannot be read, the disk refuses the write), values still change in
// memory and are tried again with the next save, but they would be gone at the next start: the
// store says why in failure() and announces every change of it with failureChanged(), one warning
// line in the log each time it begins. What is on disk is never replaced by a store that could not
// read it, nor moved aside unless it was read and found unreadable.
class SettingsStore final : public QObject {
    Q_OBJECT
public:
    // Why changes are not kept, and the place it is about.
    struct Failure {
        enum class Kind {
            ReadOnlyFolder, // `path` is the folder, which this process may not write in
            FileIsFolder,   // `path` is the file's place, where a folder stands
            FolderIsFile,   // `path` is the folder's place (or a folder above it), where a file stands
            Unreadable,     // `path` is the file, which exists but cannot be read
            NotWritten,     // `path` is the file; the write failed for another reason (a full disk)
        };
        Kind kind = Kind::NotWritten;
        QString path;
        bool operator==(const Failure &) const = default;
    };

    // Opens (or starts) the store kept in `filePath`. A file that cannot be parsed is moved aside
    // to "<file>.corrupt" and the store starts empty; it is never silently overwritten.
    explicit SettingsStore(QString filePath, QObject *parent = nullptr);
    ~SettingsStore() override;

    // The app's two stores under $XDG_CONFIG_HOME/brevilox/: the application group's
    // ("group.com.brevilox.json") and the standard one ("standard.json"). `sharedDefaults` falls
    // back to the standard store when the group's file cannot be used.
    static SettingsStore &sharedDefaults();
    static SettingsStore &standard();
    // $XDG_CONFIG_HOME/brevilox, or the folder named by BREVILOX_SETTINGS_DIR when that is set.
    static QString configDirectory();

    QString filePath() const;
    // False when the file could not be opened at start (the values live in memory only, and no
    // save is tried).
    bool isPersistent() const;
    // Why changes made now would be gone at the next start; nothing while they are kept (or while
    // nothing was changed since a store in a read-only folder opened).
    std::optional<Failure> failure() const;

    bool contains(const QString &key) const;
    std::optional<bool> boolValue(const QString &key) const;
    std::optional<qint64> integerValue(const QString &key) const;
    std::optional<double> doubleValue(const QString &key) const;
    std::optional<QString> stringValue(const QString &key) const;
    std::optional<QStringList> stringListValue(const QString &key) const;
    std::optional<QJsonObject> dictionaryValue(const QString &key) const;
    std::optional<QByteArray> dataValue(const QString &key) const;

    void setBool(const QString &key, bool value);
    void setInteger(const QString &key, qint64 value);
    void setDouble(const QString &key, double value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    void setDictionary(const QString &key, const QJsonObject &value);
    void setData(const QString &key, const QByteArray &value);
    void remove(const QString &key);

    // Writes every pending change now and waits for it (blocking: for quit and tests). On the
    // owning thread it also takes in what other writers changed meanwhile.
    void flush();

    // Consecutive saves start at least this far apart.
    static constexpr std::chrono::milliseconds saveGap{30};

signals:
    void valueChanged(const QString &key);
    // failure() changed: changes stopped being kept, or are kept again. Emitted on the thread
    // that found it (the owning thread but for a flush called elsewhere).
    void failureChanged();

private:
    using Changes = QHash<QString, QJsonValue>; // an undefined value is a removal

    // Which file is on disk: a replaced file is a new inode, an edited one a new time or size.
    struct DiskStamp {
        qint64 device = -1;
        qint64 inode = -1; // -1: no file
        qint64 size = -1;
        qint64 modifiedNs = -1;
        qint64 changedNs = -1;
        bool operator==(const DiskStamp &) const = default;
    };
    struct SaveResult {
        bool written = false;
        Changes foreign; // what other writers changed since we last saw the file
        // Why changes were not written; absent when written, or when only another writer's long
        // hold of the lock stood in the way.
        std::optional<Failure> failure;
    };

    void load();
    void store(const QString &key, const QJsonValue &value);
    void requestSave();
    void startSave();
    void finishSave(quint64 generation, const SaveResult &result, const Changes &changes);
    void flushPending(bool announce);
    void watch();
    void onDiskChanged();
    // Takes in other writers' changes, keeping what this store set and has not written; answers
    // the keys whose value changed. Call with m_mutex held.
    QStringList takeForeign(const Changes &foreign, const Changes &ours);
    QJsonValue raw(const QString &key) const;
    // Records the outcome of a save that carried changes; answers whether failure() changed. Call
    // with m_mutex held.
    bool noteSave(const SaveResult &result);
    // Looks at the file and its folder to tell why they cannot be used.
    static Failure diagnose(const QString &filePath);
    // Lock, re-read if replaced, merge, replace; with no changes only looks whether another writer
    // replaced the file. One at a time (the running save, or flush after waiting for it); touches
    // m_disk and m_diskStamp only.
    SaveResult writeMerged(const Changes &changes);

    QString m_filePath;
    Scheduler *m_scheduler = nullptr;
    mutable QMutex m_mutex; // guards everything below but the watcher and the disk view
    QJsonObject m_values;
    Changes m_pending;  // set here, not yet handed to a save
    Changes m_inFlight; // being written by the running save
    bool m_saveQueued = false; // a save is queued or waiting out the gap
    bool m_syncWanted = false; // another writer replaced the file
    quint64 m_saveTimer = 0; // of m_scheduler
    std::optional<std::chrono::milliseconds> m_lastSaveEnd;
    std::future<SaveResult> m_saving;
    quint64 m_saveGeneration = 0;
    bool m_persistent = true;
    std::optional<Failure> m_failure;
    QFileSystemWatcher *m_watcher = nullptr;

    // The file as this store last read or wrote it; only the save in progress touches these.
    QJsonObject m_disk;
    DiskStamp m_diskStamp;
    mutable QMutex m_stampMutex; // guards m_seenStamp, read by the watcher on the owning thread
    DiskStamp m_seenStamp;
};

} // namespace brevilox
