/*
 * Keeps a JSON object of settings in memory and mirrors it to one file. The constructor loads the
 * file once. Each setter goes through store, which changes the object and rewrites the whole file
 * under the mutex, then emits valueChanged. Getters read a single value under the same mutex and
 * return it only when its JSON type matches, converting integers and base64 byte data on the way.
 * m_persistent, set while loading, decides whether save writes at all.
 */
#include "core/SettingsStore.h"
#include "core/LogCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace brevilox {
namespace {

const QString kDataKey = QStringLiteral("$data");

bool isDataWrapper(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    // An object with exactly one member, "$data", holding a string marks stored bytes; any other
    // object is a dictionary.
    return value.isObject() && object.size() == 1 && object.value(kDataKey).isString();
}

void warn(const QString &text)
{
    qCWarning(lcCore).noquote() << QStringLiteral("⚠️ SettingsStore: ") + text;
}

} // namespace

SettingsStore::SettingsStore(QString filePath, QObject *parent)
    : QObject(parent), m_filePath(std::move(filePath))
{
    load();
}

QString SettingsStore::configDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/brevilox");
}

SettingsStore &SettingsStore::standard()
{
    // Built on first use and kept for the life of the process.
    static SettingsStore store(configDirectory() + QStringLiteral("/standard.json"));
    return store;
}

SettingsStore &SettingsStore::sharedDefaults()
{
    // Decided once: the group store is kept only when its file can be used; otherwise it is
    // deleted and every call returns the standard store.
    static SettingsStore *store = [] {
        auto *group = new SettingsStore(configDirectory() + QStringLiteral("/group.com.brevilox.json"));
        if (group->isPersistent()) {
            return group;
        }
        delete group;
        return &standard();
    }();
    return *store;
}

QString SettingsStore::filePath() const { return m_filePath; }

bool SettingsStore::isPersistent() const
{
    QMutexLocker lock(&m_mutex);
    return m_persistent;
}

void SettingsStore::load()
{
    QFile file(m_filePath);
    if (!file.exists()) {
        // With no file yet, the store is persistent only if its directory exists or can be made;
        // the file itself first appears at the first save.
        m_persistent = QDir().mkpath(QFileInfo(m_filePath).absolutePath());
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        warn(QStringLiteral("cannot read %1: %2").arg(m_filePath, file.errorString()));
        m_persistent = false; // never overwrite a file we could not read
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        m_values = document.object();
        return;
    }
    // A file that opens but is not a JSON object is renamed aside, replacing any earlier
    // ".corrupt" copy; the values stay empty and the store stays persistent, so the next save
    // starts a new file.
    const QString aside = m_filePath + QStringLiteral(".corrupt");
    QFile::remove(aside);
    if (!QFile::rename(m_filePath, aside)) {
        warn(QStringLiteral("cannot move the unreadable %1 aside").arg(m_filePath));
        // If the file cannot be moved, saving is turned off so the unreadable file is left as it
        // is.
        m_persistent = false;
        return;
    }
    warn(QStringLiteral("%1 could not be parsed; kept as %2, starting empty").arg(m_filePath, aside));
}

bool SettingsStore::save()
{
    if (!m_persistent) {
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous file whole.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        warn(QStringLiteral("cannot write %1: %2").arg(m_filePath, file.errorString()));
        return false;
    }
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        warn(QStringLiteral("cannot write %1: %2").arg(m_filePath, file.errorString()));
        return false;
    }
    return true;
}

QJsonValue SettingsStore::raw(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.value(key);
}

void SettingsStore::store(const QString &key, const QJsonValue &value)
{
    {
        QMutexLocker lock(&m_mutex);
        // An undefined value, as remove passes, deletes the key.
        if (value.isUndefined()) {
            m_values.remove(key);
        } else {
            m_values.insert(key, value);
        }
        save();
    }
    // Emitted after the lock is released, so a slot may read the store again without blocking on
    // the mutex; it fires even when saving failed.
    emit valueChanged(key);
}

bool SettingsStore::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

std::optional<bool> SettingsStore::boolValue(const QString &key) const
{
    const QJsonValue value = raw(key);
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

std::optional<qint64> SettingsStore::integerValue(const QString &key) const
{
    const QJsonValue value = raw(key);
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // JSON keeps one number type: an integer is a number without a fraction, within range.
    constexpr double limit = 9007199254740992.0; // 2^53: beyond it doubles skip integers
    // 3.0 reads as 3, while 3.5 or any magnitude above 2^53 reads as absent; setInteger stores its
    // value as a double.
    if (std::trunc(number) != number || std::fabs(number) > limit) {
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

std::optional<double> SettingsStore::doubleValue(const QString &key) const
{
    const QJsonValue value = raw(key);
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

std::optional<QString> SettingsStore::stringValue(const QString &key) const
{
    const QJsonValue value = raw(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<QStringList> SettingsStore::stringListValue(const QString &key) const
{
    const QJsonValue value = raw(key);
    if (!value.isArray()) {
        return std::nullopt;
    }
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        // One non-string item makes the whole list absent rather than returning a shortened one.
        if (!item.isString()) {
            return std::nullopt;
        }
        list.append(item.toString());
    }
    return list;
}

std::optional<QJsonObject> SettingsStore::dictionaryValue(const QString &key) const
{
    const QJsonValue value = raw(key);
    // Byte data, though stored as an object, is not returned as a dictionary.
    if (!value.isObject() || isDataWrapper(value)) {
        return std::nullopt;
    }
    return value.toObject();
}

std::optional<QByteArray> SettingsStore::dataValue(const QString &key) const
{
    const QJsonValue value = raw(key);
    if (!isDataWrapper(value)) {
        return std::nullopt;
    }
    auto decoded = QByteArray::fromBase64Encoding(value.toObject().value(kDataKey).toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? std::optional(*decoded) : std::nullopt;
}

void SettingsStore::setBool(const QString &key, bool value) { store(key, value); }
// Stored as a JSON number, the only numeric type JSON has.
void SettingsStore::setInteger(const QString &key, qint64 value) { store(key, static_cast<double>(value)); }
void SettingsStore::setDouble(const QString &key, double value) { store(key, value); }
void SettingsStore::setString(const QString &key, const QString &value) { store(key, value); }
void SettingsStore::setStringList(const QString &key, const QStringList &value)
{
    store(key, QJsonArray::fromStringList(value));
}
void SettingsStore::setDictionary(const QString &key, const QJsonObject &value) { store(key, value); }
void SettingsStore::setData(const QString &key, const QByteArray &value)
{
    // Wrapped so that dataValue can tell bytes from a plain string.
    store(key, QJsonObject{{kDataKey, QString::fromLatin1(value.toBase64())}});
}
void SettingsStore::remove(const QString &key) { store(key, QJsonValue(QJsonValue::Undefined)); }

} // namespace brevilox
