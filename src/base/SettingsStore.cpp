#include "base/SettingsStore.h"
#include "base/LogCategories.h"
#include "base/TimerScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMultiHash>
#include <QThread>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Takes the writers' lock: flock on "<file>.lock", which the kernel drops with its holder, so a
// writer killed while saving leaves at most an empty file that the next writer takes at once.
// The file is removed on unlock; a writer that locked a file already unlinked (or replaced) tries
// again, so two writers never hold locks on two different files. Answers the descriptor, or -1
// after `timeout` of another live writer holding it.
int lockWriters(const QByteArray &lockPath, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat held {}, named {};
            if (::fstat(fd, &held) == 0 && ::stat(lockPath.constData(), &named) == 0 && held.st_ino == named.st_ino
                && held.st_dev == named.st_dev) {
                // The owner's process id, for whoever looks at the file; the lock holds without it.
                const QByteArray owner = QByteArray::number(::getpid()) + '\n';
                if (::ftruncate(fd, 0) == 0) {
                    [[maybe_unused]] const ssize_t written = ::write(fd, owner.constData(), size_t(owner.size()));
                }
                return fd;
            }
            ::close(fd); // unlinked by the writer before us: lock the file that is there now
            continue;
        }
        const int error = errno;
        ::close(fd);
        if ((error != EWOULDBLOCK && error != EINTR) || std::chrono::steady_clock::now() >= deadline) {
            errno = error;
            return -1;
        }
        // Another live writer: its save takes a few milliseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void unlockWriters(const QByteArray &lockPath, int fd)
{
    ::unlink(lockPath.constData()); // while still held, so nobody locks the name we drop
    ::close(fd);
}

// The one line that says why changes are not kept, written when that begins.
QString describe(const SettingsStore::Failure &failure)
{
    using Kind = SettingsStore::Failure::Kind;
    QString why;
    switch (failure.kind) {
    case Kind::ReadOnlyFolder:
        why = QStringLiteral("the folder %1 is read-only");
        break;
    case Kind::FileIsFolder:
        why = QStringLiteral("%1 is a folder, where the settings file should be");
        break;
    case Kind::FolderIsFile:
        why = QStringLiteral("%1 is a file, where the settings folder should be");
        break;
    case Kind::Unreadable:
        why = QStringLiteral("%1 cannot be read");
        break;
    case Kind::NotWritten:
        why = QStringLiteral("%1 could not be written");
        break;
    }
    return QStringLiteral("settings are not saved: ") + why.arg(failure.path)
        + QStringLiteral("; changes last only until the program ends");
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
    : QObject(parent), m_filePath(std::move(filePath)), m_scheduler(new TimerScheduler(this))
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
    m_scheduler->cancel(m_saveTimer);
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

std::optional<SettingsStore::Failure> SettingsStore::failure() const
{
    QMutexLocker lock(&m_mutex);
    return m_failure;
}

SettingsStore::Failure SettingsStore::diagnose(const QString &filePath)
{
    using Kind = Failure::Kind;
    const QString folder = QFileInfo(filePath).absolutePath();
    // The nearest place on the folder's path that exists: a file there, or above a folder that
    // does not exist, stands in its way.
    QString place = folder;
    struct stat info {};
    while (::stat(QFile::encodeName(place).constData(), &info) != 0) {
        const QString above = QFileInfo(place).absolutePath();
        if (above == place) {
            return {Kind::NotWritten, filePath};
        }
        place = above;
    }
    if (!S_ISDIR(info.st_mode)) {
        return {Kind::FolderIsFile, place};
    }
    const QByteArray file = QFile::encodeName(filePath);
    struct stat fileInfo {};
    const bool fileExists = ::stat(file.constData(), &fileInfo) == 0;
    if (fileExists && S_ISDIR(fileInfo.st_mode)) {
        return {Kind::FileIsFolder, filePath};
    }
    // As this process is allowed (its effective user), and a read-only file system says so too.
    if (::faccessat(AT_FDCWD, QFile::encodeName(place).constData(), W_OK | X_OK, AT_EACCESS) != 0) {
        return {Kind::ReadOnlyFolder, place};
    }
    if (fileExists && ::faccessat(AT_FDCWD, file.constData(), R_OK, AT_EACCESS) != 0) {
        return {Kind::Unreadable, filePath};
    }
    return {Kind::NotWritten, filePath};
}

bool SettingsStore::noteSave(const SaveResult &result)
{
    if (!result.written && !result.failure) {
        return false; // another writer held the lock too long: nothing is known about the file
    }
    if (result.failure == m_failure) {
        return false;
    }
    m_failure = result.failure;
    if (m_failure) {
        warn(describe(*m_failure));
    } else {
        qCInfo(lcCore).noquote() << QStringLiteral("SettingsStore: %1 is saved again").arg(m_filePath);
    }
    return true;
}

namespace {

template <typename Stamp>
Stamp stampOf(const QString &path, int fd = -1)
{
    struct stat info {};
    const int result = fd >= 0 ? ::fstat(fd, &info) : ::stat(QFile::encodeName(path).constData(), &info);
    if (result != 0) {
        return {};
    }
    return {qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

} // namespace

void SettingsStore::load()
{
    const auto unusable = [this] {
        m_persistent = false; // never overwrite a file we could not read
        m_failure = diagnose(m_filePath);
        warn(describe(*m_failure));
    };
    QFile file(m_filePath);
    if (!file.exists()) {
        if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath())) {
            unusable();
        }
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        unusable();
        return;
    }
    const auto stamp = stampOf<DiskStamp>(m_filePath, file.handle());
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        m_values = document.object();
        m_disk = m_values;
        m_diskStamp = stamp;
        m_seenStamp = stamp;
        return;
    }
    const QString aside = moveAside(m_filePath);
    if (aside.isEmpty()) {
        warn(QStringLiteral("cannot move the unreadable %1 aside").arg(m_filePath));
        unusable();
        return;
    }
    warn(QStringLiteral("%1 could not be parsed; kept as %2, starting empty").arg(m_filePath, aside));
}

SettingsStore::SaveResult SettingsStore::writeMerged(const Changes &changes)
{
    SaveResult result;
    const auto differences = [](const QJsonObject &before, const QJsonObject &after) {
        Changes changed;
        for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
            if (before.value(it.key()) != it.value()) {
                changed.insert(it.key(), it.value());
            }
        }
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            if (!after.contains(it.key())) {
                changed.insert(it.key(), QJsonValue(QJsonValue::Undefined));
            }
        }
        return changed;
    };
    // Reads the file unless it is the one we saw last; false when it cannot be used.
    const auto catchUp = [&](bool underLock) {
        QFile current(m_filePath);
        if (!current.open(QIODevice::ReadOnly)) {
            if (current.exists()) {
                return false; // never overwrite what we could not read
            }
            result.foreign = differences(m_disk, {});
            m_disk = {};
            m_diskStamp = {};
            return true;
        }
        const auto stamp = stampOf<DiskStamp>(m_filePath, current.handle());
        if (stamp == m_diskStamp) {
            return true; // our own last write, or what we read last: nothing new
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(current.readAll(), &error);
        current.close();
        QJsonObject values;
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            values = document.object();
        } else if (!underLock) {
            return false; // the next save deals with it, under the lock
        } else if (moveAside(m_filePath).isEmpty()) {
            return false;
        }
        result.foreign = differences(m_disk, values);
        m_disk = values;
        m_diskStamp = stamp;
        return true;
    };

    const auto seen = [this] {
        QMutexLocker stampLock(&m_stampMutex);
        m_seenStamp = m_diskStamp;
    };
    if (changes.isEmpty()) {
        result.written = catchUp(false);
        seen();
        return result;
    }
    // A folder removed while we run is made again, as at start.
    if (const QString folder = QFileInfo(m_filePath).absolutePath(); !QFileInfo::exists(folder)) {
        QDir().mkpath(folder);
    }
    // Another writer's save goes first or after ours, never in between the read and the write.
    const QByteArray lockPath = QFile::encodeName(m_filePath + QStringLiteral(".lock"));
    const int lock = lockWriters(lockPath, std::chrono::seconds(10));
    if (lock < 0) {
        if (errno == EWOULDBLOCK || errno == EINTR) {
            warn(QStringLiteral("cannot lock %1: another writer holds it").arg(m_filePath));
        } else {
            result.failure = diagnose(m_filePath);
        }
        return result;
    }
    if (!catchUp(true)) {
        result.failure = diagnose(m_filePath);
    } else {
        QJsonObject values = m_disk;
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
            if (it.value().isUndefined()) {
                values.remove(it.key());
            } else {
                values.insert(it.key(), it.value());
            }
        }
        QSaveFile file(m_filePath);
        if (!file.open(QIODevice::WriteOnly)) {
            result.failure = diagnose(m_filePath);
        } else {
            file.write(QJsonDocument(values).toJson(QJsonDocument::Indented));
            if (!file.commit()) {
                result.failure = diagnose(m_filePath);
            } else {
                m_disk = values;
                m_diskStamp = stampOf<DiskStamp>(m_filePath); // nobody else replaces it while we hold the lock
                result.written = true;
            }
        }
    }
    unlockWriters(lockPath, lock);
    seen();
    return result;
}

void SettingsStore::requestSave()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_saveTimer != 0) {
            return;
        }
        m_saveQueued = true;
    }
    const auto now = m_scheduler->now();
    if (m_lastSaveEnd && now < *m_lastSaveEnd + saveGap) {
        m_saveTimer = m_scheduler->singleShot(*m_lastSaveEnd + saveGap - now, [this] {
            m_saveTimer = 0;
            startSave();
        });
        return;
    }
    startSave();
}

void SettingsStore::startSave()
{
    QMutexLocker lock(&m_mutex);
    m_saveQueued = false;
    if (m_saving.valid() || (m_pending.isEmpty() && !m_syncWanted)) {
        return; // the running save asks for the next one when it ends
    }
    Changes changes = std::exchange(m_pending, {});
    m_syncWanted = false;
    m_inFlight = changes;
    const quint64 generation = ++m_saveGeneration;
    m_saving = std::async(std::launch::async, [this, changes, generation] {
        SaveResult result = writeMerged(changes);
        QMetaObject::invokeMethod(
            this, [this, result, changes, generation] { finishSave(generation, result, changes); },
            Qt::QueuedConnection);
        return result;
    });
}

QStringList SettingsStore::takeForeign(const Changes &foreign, const Changes &ours)
{
    QStringList changed;
    for (auto it = foreign.constBegin(); it != foreign.constEnd(); ++it) {
        // What this store set and has not written yet stays as set; so does what it just wrote.
        if (ours.contains(it.key()) || m_pending.contains(it.key()) || m_inFlight.contains(it.key())) {
            continue;
        }
        if (m_values.value(it.key()) == it.value()) {
            continue;
        }
        if (it.value().isUndefined()) {
            m_values.remove(it.key());
        } else {
            m_values.insert(it.key(), it.value());
        }
        changed.append(it.key());
    }
    return changed;
}

void SettingsStore::finishSave(quint64 generation, const SaveResult &result, const Changes &changes)
{
    QStringList changed;
    bool again = false;
    bool failureChanged = false;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_saving.valid() || generation != m_saveGeneration) {
            return; // a flush already waited for this save and took over
        }
        m_saving.get();
        m_inFlight.clear();
        if (!result.written) {
            // Kept for the next save (a later set, or the flush at quit); newer sets win.
            for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
                if (!m_pending.contains(it.key())) {
                    m_pending.insert(it.key(), it.value());
                }
            }
        }
        changed = takeForeign(result.foreign, changes);
        again = result.written && (!m_pending.isEmpty() || m_syncWanted);
        failureChanged = !changes.isEmpty() && noteSave(result);
    }
    m_lastSaveEnd = m_scheduler->now();
    for (const QString &key : std::as_const(changed)) {
        emit valueChanged(key);
    }
    if (failureChanged) {
        emit this->failureChanged();
    }
    if (again) {
        requestSave();
    }
}

void SettingsStore::flush()
{
    if (thread() == QThread::currentThread() && m_saveTimer != 0) {
        // This flush writes what the timer waited for (and at quit the timer would outlive the loop).
        m_scheduler->cancel(std::exchange(m_saveTimer, 0));
        QMutexLocker lock(&m_mutex);
        m_saveQueued = false;
    }
    flushPending(true);
}

void SettingsStore::flushPending(bool announce)
{
    QStringList changed;
    bool failureChanged = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_saving.valid()) {
            const SaveResult result = m_saving.get(); // its queued finish finds nothing left to do
            const Changes inFlight = std::exchange(m_inFlight, {});
            if (!inFlight.isEmpty()) {
                failureChanged = noteSave(result) || failureChanged;
            }
            if (!result.written) {
                for (auto it = inFlight.constBegin(); it != inFlight.constEnd(); ++it) {
                    if (!m_pending.contains(it.key())) {
                        m_pending.insert(it.key(), it.value());
                    }
                }
            }
            changed += takeForeign(result.foreign, inFlight);
        }
        // On the owning thread a flush also takes in what other writers changed meanwhile.
        const bool catchUp = announce && thread() == QThread::currentThread();
        if (m_persistent && (!m_pending.isEmpty() || catchUp)) {
            const Changes written = m_pending;
            const SaveResult result = writeMerged(written);
            if (result.written) {
                m_pending.clear();
            }
            changed += takeForeign(result.foreign, written);
            if (!written.isEmpty()) {
                failureChanged = noteSave(result) || failureChanged;
            }
        }
    }
    if (announce && thread() == QThread::currentThread()) {
        for (const QString &key : std::as_const(changed)) {
            emit valueChanged(key);
        }
    }
    if (failureChanged) {
        emit this->failureChanged();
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
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &SettingsStore::onDiskChanged);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &SettingsStore::onDiskChanged);
}

void SettingsStore::onDiskChanged()
{
    if (!m_watcher->files().contains(m_filePath) && QFile::exists(m_filePath)) {
        m_watcher->addPath(m_filePath);
    }
    {
        QMutexLocker lock(&m_stampMutex);
        if (stampOf<DiskStamp>(m_filePath) == m_seenStamp) {
            return; // our own save (or a neighbour's lock file): nothing to read
        }
    }
    {
        QMutexLocker lock(&m_mutex);
        m_syncWanted = true;
    }
    requestSave();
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
        QMetaObject::invokeMethod(this, &SettingsStore::requestSave, Qt::QueuedConnection);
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
