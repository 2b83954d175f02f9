#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace brevilox {

// A typed key/value store persisted as one JSON file, written atomically on every change.
// Reads are strict by type: a value of another type reads as absent, so a stored false comes
// back as a bool and never as "missing". Byte data is stored as {"$data": "<base64>"}.
// Safe to use from any thread; changes are announced with valueChanged(key).
class SettingsStore final : public QObject {
    Q_OBJECT
public:
    // Opens (or starts) the store kept in `filePath`. A file that cannot be parsed is moved aside
    // to "<file>.corrupt" and the store starts empty; it is never silently overwritten.
    explicit SettingsStore(QString filePath, QObject *parent = nullptr);

    // The app's two stores under $XDG_CONFIG_HOME/brevilox/: the application group's
    // ("group.com.brevilox.json") and the standard one ("standard.json"). `sharedDefaults` falls
    // back to the standard store when the group's file cannot be used.
    static SettingsStore &sharedDefaults();
    static SettingsStore &standard();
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

signals:
    void valueChanged(const QString &key);

private:
    void load();
    void store(const QString &key, const QJsonValue &value);
    bool save(); // with m_mutex held
    QJsonValue raw(const QString &key) const;

    QString m_filePath;
    mutable QMutex m_mutex;
    QJsonObject m_values;
    bool m_persistent = true;
};

} // namespace brevilox
