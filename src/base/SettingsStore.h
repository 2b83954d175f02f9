#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <future>
#include <optional>

namespace brevilox {

// A typed key/value store persisted as one JSON file. Reads are strict by type: a value of another
// type reads as absent, so a stored false comes back as a bool and never as "missing". Byte data
// is stored as {"$data": "<base64>"}. Safe to use from any thread; changes are announced with
// valueChanged(key), those made by another process too.
//
// Writes are cheap: a set changes memory at once and queues a save; every set made before the
// owning thread's event loop runs again goes out in one save, on a worker thread. A save takes a
// lock file next to the store, re-reads the file, lays our changes over it and replaces it
// atomically, so two processes writing one store keep each other's keys. Another process's
// changes are picked up by watching the file and announced like ours. flush() writes what is
// pending and waits; it runs at aboutToQuit and on destruction, so a normal quit loses nothing.
// A crash loses the sets made since the last return to the event loop (plus those that waited
// for a save still running, usually a few milliseconds).
class SettingsStore final : public QObject {
    Q_OBJECT
public:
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
    // False when the file could not be read or written (the values still live in memory).
    bool isPersistent() const;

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

signals:
    void valueChanged(const QString &key);

private:
    using Changes = QHash<QString, QJsonValue>; // an undefined value is a removal

    void load();
    void store(const QString &key, const QJsonValue &value);
    void startSave();
    void finishSave(quint64 generation, bool written, const Changes &changes);
    void flushPending(bool announce);
    void reloadFromDisk();
    void watch();
    QJsonValue raw(const QString &key) const;
    // Lock, re-read, merge, replace. Runs on any thread; touches no member.
    static bool writeMerged(const QString &path, const Changes &changes);

    QString m_filePath;
    mutable QMutex m_mutex; // guards everything below but the watcher
    QJsonObject m_values;
    Changes m_pending;  // set here, not yet handed to a save
    Changes m_inFlight; // being written by the running save
    bool m_saveQueued = false;
    std::future<bool> m_saving;
    quint64 m_saveGeneration = 0;
    bool m_persistent = true;
    QFileSystemWatcher *m_watcher = nullptr;
};

} // namespace brevilox
