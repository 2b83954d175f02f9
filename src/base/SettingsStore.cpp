#include "base/SettingsStore.h"
#include "base/LogCategories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLockFile>
#include <QMultiHash>
#include <QThread>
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
    return value.isObject() && object.size() == 1 && object.value(kDataKey).isString();
}

void warn(const QString &text)
{
    qCWarning(lcCore).noquote() << QStringLiteral("⚠️ SettingsStore: ") + text;
}

// Moves an unreadable file aside as "<file>.corrupt", or ".corrupt.2", ".corrupt.3"... when
// earlier copies are there: each one may be the only copy of something the user wants back.
// Answers the name used, empty when it could not be moved.
QString moveAside(const QString &path)
{
    for (int n = 1; n <= 100; ++n) {
        const QString aside = path + QStringLiteral(".corrupt") + (n == 1 ? QString() : QStringLiteral(".%1").arg(n));
        if (!QFile::exists(aside)) {
            return QFile::rename(path, aside) ? aside : QString();
        }
    }
    warn(QStringLiteral("too many unreadable copies of %1 kept already").arg(path));
    return {};
}

} // namespace

// Live stores by file, so that a second store opened on the same file in this process first
// sees what the others still hold in memory.
static QMutex &registryMutex()
{
    static QMutex mutex;
    return mutex;
}

static QMultiHash<QString, SettingsStore *> &registry()
{
    static QMultiHash<QString, SettingsStore *> stores;
    return stores;
}

SettingsStore::SettingsStore(QString filePath, QObject *parent)
    : QObject(parent), m_filePath(std::move(filePath))
{
    {
        QMutexLocker lock(&registryMutex());
        const auto others = registry().values(m_filePath);
        for (SettingsStore *other : others) {
            other->flushPending(false);
        }
        registry().insert(m_filePath, this);
    }
    load();
    if (m_persistent) {
        watch();
    }
    if (QCoreApplication *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &SettingsStore::flush);
    }
}

SettingsStore::~SettingsStore()
{
    {
        QMutexLocker lock(&registryMutex());
        registry().remove(m_filePath, this);
    }
    flushPending(false);
}

QString SettingsStore::configDirectory()
{
    // A folder of its own for development runs, so the rest of the user's desktop settings (the
    // chosen browser among them) stay where they are.
    if (const QString own = qEnvironmentVariable("BREVILOX_SETTINGS_DIR"); !own.isEmpty()) {
        return own;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/brevilox");
}

SettingsStore &SettingsStore::standard()
{
    static SettingsStore store(configDirectory() + QStringLiteral("/standard.json"));
    return store;
}

SettingsStore &SettingsStore::sharedDefaults()
{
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
    const QString aside = moveAside(m_filePath);
    if (aside.isEmpty()) {
        warn(QStringLiteral("cannot move the unreadable %1 aside").arg(m_filePath));
        m_persistent = false;
        return;
    }
    warn(QStringLiteral("%1 could not be parsed; kept as %2, starting empty").arg(m_filePath, aside));
}

bool SettingsStore::writeMerged(const QString &path, const Changes &changes)
{
    // Another writer's save goes first or after ours, never in between the read and the write.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(10000)) {
        warn(QStringLiteral("cannot lock %1").arg(path));
        return false;
    }
    QJsonObject values;
    QFile current(path);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly)) {
            warn(QStringLiteral("cannot read %1: %2").arg(path, current.errorString()));
            return false; // never overwrite what we could not read
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(current.readAll(), &error);
        current.close();
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            values = document.object();
        } else if (moveAside(path).isEmpty()) {
            return false;
        }
    }
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        if (it.value().isUndefined()) {
            values.remove(it.key());
        } else {
            values.insert(it.key(), it.value());
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        warn(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    file.write(QJsonDocument(values).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        warn(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

void SettingsStore::startSave()
{
    Changes changes;
    {
        QMutexLocker lock(&m_mutex);
        m_saveQueued = false;
        if (m_saving.valid() || m_pending.isEmpty()) {
            return; // the running save starts the next one when it ends
        }
        changes = std::exchange(m_pending, {});
        m_inFlight = changes;
        const quint64 generation = ++m_saveGeneration;
        m_saving = std::async(std::launch::async, [this, path = m_filePath, changes, generation] {
            const bool written = writeMerged(path, changes);
            QMetaObject::invokeMethod(
                this, [this, written, changes, generation] { finishSave(generation, written, changes); },
                Qt::QueuedConnection);
            return written;
        });
    }
}

void SettingsStore::finishSave(quint64 generation, bool written, const Changes &changes)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_saving.valid() || generation != m_saveGeneration) {
            return; // a flush already waited for this save and took over
        }
        m_saving.get();
        m_inFlight.clear();
        if (!written) {
            // Kept for the next save (a later set, or the flush at quit); newer sets win.
            for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
                if (!m_pending.contains(it.key())) {
                    m_pending.insert(it.key(), it.value());
                }
            }
        }
    }
    reloadFromDisk();
    if (written) {
        startSave();
    }
}

void SettingsStore::flush() { flushPending(true); }

void SettingsStore::flushPending(bool announce)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_saving.valid()) {
            const bool written = m_saving.get(); // its queued finish finds nothing left to do
            if (!written) {
                for (auto it = m_inFlight.constBegin(); it != m_inFlight.constEnd(); ++it) {
                    if (!m_pending.contains(it.key())) {
                        m_pending.insert(it.key(), it.value());
                    }
                }
            }
            m_inFlight.clear();
        }
        if (m_persistent && !m_pending.isEmpty()) {
            if (writeMerged(m_filePath, m_pending)) {
                m_pending.clear();
            }
        }
    }
    if (announce && thread() == QThread::currentThread()) {
        reloadFromDisk();
    }
}

void SettingsStore::watch()
{
    m_watcher = new QFileSystemWatcher(this);
    // A replaced file is a new file: the folder's change is what tells of it.
    m_watcher->addPath(QFileInfo(m_filePath).absolutePath());
    if (QFile::exists(m_filePath)) {
        m_watcher->addPath(m_filePath);
    }
    const auto changed = [this] {
        if (!m_watcher->files().contains(m_filePath) && QFile::exists(m_filePath)) {
            m_watcher->addPath(m_filePath);
        }
        reloadFromDisk();
    };
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, changed);
}

void SettingsStore::reloadFromDisk()
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return; // the next save deals with it, under the lock
    }
    QJsonObject effective = document.object();
    QStringList changed;
    {
        QMutexLocker lock(&m_mutex);
        // What this store set and has not written yet stays as set.
        for (const Changes *changes : {&m_inFlight, &m_pending}) {
            for (auto it = changes->constBegin(); it != changes->constEnd(); ++it) {
                if (it.value().isUndefined()) {
                    effective.remove(it.key());
                } else {
                    effective.insert(it.key(), it.value());
                }
            }
        }
        for (auto it = effective.constBegin(); it != effective.constEnd(); ++it) {
            if (m_values.value(it.key()) != it.value()) {
                changed.append(it.key());
            }
        }
        for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
            if (!effective.contains(it.key())) {
                changed.append(it.key());
            }
        }
        m_values = effective;
    }
    for (const QString &key : std::as_const(changed)) {
        emit valueChanged(key);
    }
}

QJsonValue SettingsStore::raw(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.value(key);
}

void SettingsStore::store(const QString &key, const QJsonValue &value)
{
    bool queueSave = false;
    {
        QMutexLocker lock(&m_mutex);
        if (value.isUndefined()) {
            m_values.remove(key);
        } else {
            m_values.insert(key, value);
        }
        if (m_persistent) {
            m_pending.insert(key, value);
            queueSave = !std::exchange(m_saveQueued, true);
        }
    }
    if (queueSave) {
        // Every set until the event loop runs again joins this one save.
        QMetaObject::invokeMethod(this, &SettingsStore::startSave, Qt::QueuedConnection);
    }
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
    store(key, QJsonObject{{kDataKey, QString::fromLatin1(value.toBase64())}});
}
void SettingsStore::remove(const QString &key) { store(key, QJsonValue(QJsonValue::Undefined)); }

} // namespace brevilox
