#include "base/SettingsStore.h"
#include "base/AppConfig.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brevilox;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("nested/store.json"); }
    QJsonObject onDisk() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    void writeRaw(const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SettingsStoreTest, EveryTypeReadsBackAsItselfAndAsNothingElse)
{
    {
        SettingsStore store(path());
        store.setBool("flag", false);
        store.setInteger("count", 42);
        store.setDouble("ratio", 1.5);
        store.setString("name", "Zoë");
        store.setStringList("list", {"a", "b"});
        store.setDictionary("dict", QJsonObject{{"k", 1}});
        store.setData("blob", QByteArray("\x00\xff{", 3));
    }
    SettingsStore store(path()); // reopened from disk

    EXPECT_EQ(store.boolValue("flag"), false); // a stored false is a bool, not "absent"
    EXPECT_EQ(store.integerValue("count"), 42);
    EXPECT_EQ(store.doubleValue("ratio"), 1.5);
    EXPECT_EQ(store.stringValue("name"), QString("Zoë"));
    EXPECT_EQ(store.stringListValue("list"), QStringList({"a", "b"}));
    EXPECT_EQ(store.dictionaryValue("dict"), QJsonObject({{"k", 1}}));
    EXPECT_EQ(store.dataValue("blob"), QByteArray("\x00\xff{", 3));

    // Reads of another type are absent.
    EXPECT_FALSE(store.stringValue("flag"));
    EXPECT_FALSE(store.boolValue("count"));
    EXPECT_FALSE(store.integerValue("ratio")); // a fraction is no integer
    EXPECT_EQ(store.doubleValue("count"), 42.0);
    EXPECT_FALSE(store.integerValue("name"));
    EXPECT_FALSE(store.dictionaryValue("blob")); // data is not a dictionary
    EXPECT_FALSE(store.dataValue("dict"));
    EXPECT_FALSE(store.stringValue("missing"));
}

TEST_F(SettingsStoreTest, ListWithANonStringItemIsNotAStringList)
{
    writeRaw(R"({"list": ["a", 1], "blob": {"$data": "not base64!"}})");
    SettingsStore store(path());
    EXPECT_FALSE(store.stringListValue("list"));
    EXPECT_FALSE(store.dataValue("blob"));
}

TEST_F(SettingsStoreTest, RemoveDeletesTheKeyOnDiskAndAnnouncesChanges)
{
    SettingsStore store(path());
    QStringList changed;
    QObject::connect(&store, &SettingsStore::valueChanged, [&](const QString &key) { changed << key; });
    store.setString("a", "1");
    store.setString("a", "1"); // every write counts, equal or not
    store.remove("a");
    EXPECT_FALSE(store.contains("a"));
    store.flush();
    EXPECT_FALSE(onDisk().contains("a"));
    EXPECT_EQ(changed, QStringList({"a", "a", "a"}));
}

TEST_F(SettingsStoreTest, CorruptFileIsKeptAsideAndTheStoreStartsEmpty)
{
    writeRaw("{ this is not json");
    SettingsStore store(path());
    EXPECT_FALSE(store.contains("anything"));
    QFile aside(path() + ".corrupt");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{ this is not json"));

    store.setBool("fresh", true);
    store.flush();
    EXPECT_EQ(onDisk().value("fresh"), QJsonValue(true));
    EXPECT_TRUE(QFile::exists(path() + ".corrupt")); // the old content is still there

    // A second unreadable file is kept too, next to the first.
    writeRaw("second garbage");
    SettingsStore again(path());
    QFile first(path() + ".corrupt"), second(path() + ".corrupt.2");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), QByteArray("{ this is not json"));
    EXPECT_EQ(second.readAll(), QByteArray("second garbage"));
}

TEST_F(SettingsStoreTest, JsonThatIsNotAnObjectCountsAsCorrupt)
{
    writeRaw("[1, 2]");
    SettingsStore store(path());
    EXPECT_TRUE(QFile::exists(path() + ".corrupt"));
}

// A burst of sets costs no disk work on the caller's thread: the file is written once the event
// loop runs, and a store destroyed right after a set still writes it.
TEST_F(SettingsStoreTest, SetsAreSavedLaterInOneGoAndNeverLost)
{
    {
        SettingsStore store(path());
        store.setString("command", "fix");
        store.setString("parameter", "de");
        store.setBool("isRetry", false);
        EXPECT_FALSE(QFile::exists(path())); // nothing written yet: no fsync per set
        EXPECT_TRUE(QTest::qWaitFor([&] { return onDisk().size() == 3; }, 5000));

        store.setString("last", "before quit");
    } // destroyed before any event loop ran
    EXPECT_EQ(onDisk().value("last"), "before quit");
    EXPECT_EQ(onDisk().size(), 4);
}

namespace {

// A folder this process may read but not write in while it lives. Permissions do not stop root, so
// under root the folder is given to "nobody" and the process acts as that user meanwhile.
class ReadOnlyFolder {
public:
    ReadOnlyFolder(const QString &root, const QString &folder) : m_root(root), m_folder(folder)
    {
        if (::geteuid() == 0) {
            const QByteArray base = QFile::encodeName(root);
            ::chmod(base.constData(), 0755); // so that "nobody" may pass through
            const QStringList entries = QDir(folder).entryList(QDir::Files) << QString(); // and the folder
            for (const QString &entry : entries) {
                const QByteArray path = QFile::encodeName(folder + u'/' + entry);
                [[maybe_unused]] const int owned = ::chown(path.constData(), kNobody, kNobody);
            }
        }
        ::chmod(QFile::encodeName(folder).constData(), 0555);
        if (::geteuid() == 0) {
            m_switched = ::seteuid(kNobody) == 0;
            EXPECT_TRUE(m_switched) << "cannot act as another user";
        }
    }
    ~ReadOnlyFolder() { makeWritable(); }
    void makeWritable()
    {
        if (std::exchange(m_switched, false)) {
            EXPECT_EQ(::seteuid(0), 0);
        }
        ::chmod(QFile::encodeName(m_folder).constData(), 0755);
    }

private:
    static constexpr uid_t kNobody = 65534;
    QString m_root;
    QString m_folder;
    bool m_switched = false;
};

} // namespace

// Whatever stands in the way, changes stay in memory, what was stored is left as it was (never
// replaced, moved aside or removed), and the store says why, once, with a log line.
TEST_F(SettingsStoreTest, ChangesThatCannotBeKeptAreReportedOnceAndWhatWasStoredIsLeft)
{
    using Kind = SettingsStore::Failure::Kind;
    const QString folder = QFileInfo(path()).absolutePath();

    {
        SCOPED_TRACE("a read-only folder");
        writeRaw(R"({"kept": "old"})");
        ReadOnlyFolder readOnly(dir.path(), folder);
        test::LogCapture log;
        auto store = std::make_unique<SettingsStore>(path());
        QSignalSpy changes(store.get(), &SettingsStore::failureChanged);
        EXPECT_EQ(store->stringValue("kept"), QString("old"));
        EXPECT_FALSE(store->failure()) << "nothing was lost yet";
        store->setString("kept", "new");
        store->setBool("added", true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() == 1; }, 5000));
        EXPECT_EQ(store->failure(), (SettingsStore::Failure{Kind::ReadOnlyFolder, folder}));
        EXPECT_EQ(store->stringValue("kept"), QString("new")) << "the change lives in memory";
        store->setString("kept", "newer");
        store->flush();
        QTest::qWait(100);
        EXPECT_EQ(changes.size(), 1) << "said once";
        EXPECT_EQ(QString::fromStdString(log.text()).count(QStringLiteral("read-only")), 1) << log.text();
        EXPECT_EQ(onDisk(), QJsonObject({{"kept", "old"}}));
        EXPECT_EQ(SettingsStore(path()).stringValue("kept"), QString("old"));

        // Writable again: the changes kept in memory reach the file, and the store says so.
        readOnly.makeWritable();
        store->setInteger("later", 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() == 2; }, 5000));
        EXPECT_FALSE(store->failure());
        EXPECT_EQ(onDisk(), QJsonObject({{"kept", "newer"}, {"added", true}, {"later", 1}}));
        store.reset();
        QDir(folder).removeRecursively();
    }
    {
        SCOPED_TRACE("a folder where the file should be");
        QDir().mkpath(path());
        QFile inside(path() + "/inside.txt");
        ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
        inside.write("stored");
        inside.close();
        test::LogCapture log;
        SettingsStore store(path());
        EXPECT_EQ(store.failure(), (SettingsStore::Failure{Kind::FileIsFolder, path()}));
        EXPECT_TRUE(QString::fromStdString(log.text()).contains(path())) << log.text();
        store.setBool("flag", true);
        store.flush();
        EXPECT_EQ(store.boolValue("flag"), true);
        EXPECT_TRUE(QFileInfo(path()).isDir());
        EXPECT_TRUE(QFile::exists(path() + "/inside.txt"));
        EXPECT_FALSE(QFile::exists(path() + ".corrupt"));
        QDir(folder).removeRecursively();
    }
    {
        SCOPED_TRACE("a file where the folder should be");
        QFile file(folder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("stored");
        file.close();
        test::LogCapture log;
        SettingsStore store(path());
        EXPECT_EQ(store.failure(), (SettingsStore::Failure{Kind::FolderIsFile, folder}));
        EXPECT_TRUE(QString::fromStdString(log.text()).contains(folder)) << "a log line at least";
        store.setBool("flag", true);
        store.flush();
        EXPECT_EQ(store.boolValue("flag"), true);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("stored"));
    }
}

namespace {

// Runs this test program again as another process that writes `count` keys named
// "<prefix><n>" into the store at `path`, each in its own save (the worst case for two writers).
QProcess *startWriter(const QString &path, const QString &prefix, int count)
{
    auto *process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("BREVILOX_STORE_WRITER", QStringLiteral("%1|%2|%3").arg(path, prefix).arg(count));
    process->setProcessEnvironment(environment);
    process->setProgram(QCoreApplication::applicationFilePath());
    process->setArguments({"--gtest_filter=SettingsStoreWriter.DISABLED_WritesKeys", "--gtest_also_run_disabled_tests"});
    process->start();
    return process;
}

bool finishes(QProcess *process)
{
    const bool ok = process->waitForFinished(60000) && process->exitCode() == 0;
    if (!ok) {
        ADD_FAILURE() << process->readAllStandardError().toStdString();
    }
    delete process;
    return ok;
}

} // namespace

// The other process of the tests below.
TEST(SettingsStoreWriter, DISABLED_WritesKeys)
{
    const QStringList job = qEnvironmentVariable("BREVILOX_STORE_WRITER").split('|');
    ASSERT_EQ(job.size(), 3);
    SettingsStore store(job[0]);
    for (int i = 0; i < job[2].toInt(); ++i) {
        store.setString(job[1] + QString::number(i), "v");
        QCoreApplication::processEvents(); // let this key's save start on its own
    }
}

TEST_F(SettingsStoreTest, TwoProcessesWritingOneStoreKeepEveryKey)
{
    const int count = 300;
    QProcess *one = startWriter(path(), "one.", count);
    QProcess *two = startWriter(path(), "two.", count);
    ASSERT_TRUE(finishes(one));
    ASSERT_TRUE(finishes(two));
    const QJsonObject values = onDisk();
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        missing += !values.contains(QStringLiteral("one.%1").arg(i)) + !values.contains(QStringLiteral("two.%1").arg(i));
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(values.size(), 2 * count);
}

// Another process's change reaches this one's readers and is announced like a local one; what
// this store set meanwhile is kept.
TEST_F(SettingsStoreTest, AChangeByAnotherProcessIsSeenAndAnnounced)
{
    SettingsStore store(path());
    store.setString("auth_token_stamp", "MINE");
    store.flush();
    QSignalSpy changes(&store, &SettingsStore::valueChanged);

    ASSERT_TRUE(finishes(startWriter(path(), "auth_token_stamp.", 1)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return store.contains("auth_token_stamp.0"); }, 5000));
    EXPECT_TRUE(changes.contains(QVariantList{"auth_token_stamp.0"}));
    EXPECT_EQ(store.stringValue("auth_token_stamp"), "MINE");

    store.setString("local", "x");
    store.flush();
    EXPECT_TRUE(onDisk().contains("auth_token_stamp.0"));
    EXPECT_EQ(onDisk().value("local"), "x");
}

// The other process of the test below: takes the writers' lock as a save does, says so, and
// keeps it until it is killed.
TEST(SettingsStoreWriter, DISABLED_HoldsTheLock)
{
    const QByteArray lockPath = qgetenv("BREVILOX_STORE_LOCK");
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    QThread::sleep(60);
}

// A writer killed while saving (kill -9) leaves its lock file behind, empty or not: the next save,
// the one at quit included, goes through at once instead of waiting the lock out. A live holder
// still keeps every other writer out.
TEST_F(SettingsStoreTest, ALockWhoseOwnerIsGoneIsTakenOverAtOnce)
{
    SettingsStore store(path());
    const QString lockPath = path() + ".lock";

    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("BREVILOX_STORE_LOCK", lockPath);
    holder.setProcessEnvironment(environment);
    holder.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=SettingsStoreWriter.DISABLED_HoldsTheLock", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return holder.readAllStandardOutput().contains("held"); }, 10000));

    store.setString("while-held", "v");
    QTest::qWait(300);
    EXPECT_FALSE(onDisk().contains("while-held")); // the live holder keeps us out

    ::kill(pid_t(holder.processId()), SIGKILL);
    ASSERT_TRUE(holder.waitForFinished(5000));
    ASSERT_TRUE(QFile::exists(lockPath)); // left behind, as after a crash
    EXPECT_TRUE(QTest::qWaitFor([&] { return onDisk().contains("while-held"); }, 3000));

    // An empty lock file (the owner died before writing anything into it), met by the flush at quit.
    QFile empty(lockPath);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    empty.close();
    store.setString("at-quit", "v");
    QElapsedTimer elapsed;
    elapsed.start();
    store.flush();
    EXPECT_LT(elapsed.elapsed(), 2000); // the lock's old time-out was 10 s
    EXPECT_EQ(onDisk().value("at-quit"), "v");
}

namespace brevilox {
namespace {

// A development run keeps the app's settings and configuration in a folder of its own, leaving
// the desktop's settings folder (and the browser chosen there) to the desktop.
TEST(SettingsFolderTest, BreviloxSettingsDirMovesTheSettingsAndTheConfigurationOnly)
{
    const QString desktop = SettingsStore::configDirectory();
    EXPECT_TRUE(desktop.endsWith(QStringLiteral("/brevilox"))) << desktop.toStdString();
    qputenv("BREVILOX_SETTINGS_DIR", "/tmp/brevilox-dev-settings");
    EXPECT_EQ(SettingsStore::configDirectory(), QStringLiteral("/tmp/brevilox-dev-settings"));
    EXPECT_TRUE(AppConfig::configFiles().contains(QStringLiteral("/tmp/brevilox-dev-settings/config.json")));
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/brevilox"), desktop);
    qunsetenv("BREVILOX_SETTINGS_DIR");
    EXPECT_EQ(SettingsStore::configDirectory(), desktop);
}

} // namespace
} // namespace brevilox
