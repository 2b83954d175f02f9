// The real program in the desktop session: a second launch reaches the first, hands over a
// sign-in address without it ever being printed, and a killed instance is replaced.
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A launch of the program, its output (both channels) collected as it comes.
class Launch {
public:
    // Starts the process at once, so each Launch is a running instance from construction.
    // Arguments reach the program as separate argv entries, with no shell in between.
    explicit Launch(const QStringList &arguments = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BREVILOX_NO_STARTUP"), QString()); // no start-up
        m_process.setProcessEnvironment(environment);
        // Merging both channels into one buffer lets the secrecy checks below see stdout and
        // stderr alike.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // The buffer grows only when Qt delivers readyRead, which needs the event loop; the
        // qWaitFor loops in the wait methods are what spin it.
        QObject::connect(&m_process, &QProcess::readyRead, [this] { m_output += m_process.readAll(); });
        m_process.start(QStringLiteral(BREVILOX_APP), arguments);
    }
    // Kills whatever still runs, so a failed assertion never leaves an instance holding the lock
    // for the next test.
    ~Launch()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Polls the collected output for a substring while processing events, and returns false at the
    // time-out. A match anywhere counts, not only at a line start.
    bool waitForOutput(const QByteArray &line, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return m_output.contains(line); }, timeoutMs);
    }
    // The exit code, or -1 when it did not end in time.
    int waitForExit(int timeoutMs = 10000)
    {
        const bool ended = QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
        // Reads what is left after exit, since the last chunk may arrive without a further
        // readyRead.
        m_output += m_process.readAll();
        // A crash or death by signal also gives -1, because exitCode means something only for a
        // normal exit.
        return ended && m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // Sends the given signal straight to the pid, so a test can choose SIGINT or SIGHUP, not only
    // what QProcess::terminate sends.
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }
    void killHard()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(5000); // reaped: no zombie keeps the lock looking alive
    }
    QByteArray output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
};

// Tests wait for this line before any second launch, so that the second launch finds a listener.
constexpr QByteArrayView kListening = "listening for second launches";

} // namespace

TEST(SingleInstanceDesktopTest, SecondLaunchesReachTheRunningInstance)
{
    Launch first;
    ASSERT_TRUE(first.waitForOutput(kListening.toByteArray())) << first.output().toStdString();

    // With no arguments, a second launch is expected to hand over a reopen and exit with 0.
    Launch reopen;
    EXPECT_EQ(reopen.waitForExit(), 0) << reopen.output().toStdString();
    EXPECT_TRUE(first.waitForOutput("reopen received from a second launch")) << first.output().toStdString();

    // The token is later searched for verbatim in both outputs, to show that the address travelled
    // without being printed.
    const QByteArray secret = "s3cr3t-t0ken";
    Launch callback({QStringLiteral("brevilox-auth://signin/callback?state=st&id_token=") + QString::fromLatin1(secret)});
    EXPECT_EQ(callback.waitForExit(), 0) << callback.output().toStdString();
    EXPECT_TRUE(first.waitForOutput("url received from a second launch")) << first.output().toStdString();

    // Refused before anything is sent.
    Launch smuggled({QStringLiteral("-platform"), QStringLiteral("offscreen")});
    // Exit code 2 is the refusal expected here, distinct from 1, which a launch that reaches no
    // listener returns.
    EXPECT_EQ(smuggled.waitForExit(), 2);

    // A short event pump gathers any late output before the absence checks.
    QTest::qWait(100);
    EXPECT_FALSE(first.output().contains(secret));
    EXPECT_FALSE(callback.output().contains(secret));
    // Exactly two hand-overs: the refused launch added none.
    EXPECT_EQ(first.output().count("received from a second launch"), 2);

    // Run from its build tree, the program registered itself with this (throwaway) desktop.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QFile entry(data + QStringLiteral("/applications/brevilox.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The Exec line quotes the program path and ends in %u, the desktop-entry field code for a
    // single URL.
    EXPECT_TRUE(entry.readAll().contains("Exec=\"" BREVILOX_APP "\" %u"));
    QFile mimeApps(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                   + QStringLiteral("/mimeapps.list"));
    ASSERT_TRUE(mimeApps.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mimeApps.readAll().contains("x-scheme-handler/brevilox-auth=brevilox.desktop;"));
}

TEST(SingleInstanceDesktopTest, TheLaunchAfterAKilledInstanceBecomesThePrimary)
{
    auto first = std::make_unique<Launch>();
    ASSERT_TRUE(first->waitForOutput(kListening.toByteArray())) << first->output().toStdString();
    // SIGKILL allows no clean-up, so the lock and socket files stay behind for the checks below.
    first->killHard();
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/brevilox";
    ASSERT_TRUE(QFile::exists(directory + "/instance.lock")); // left behind, naming a dead process
    ASSERT_TRUE(QFile::exists(directory + "/instance.socket"));

    // The next launch must treat the lock as stale and become primary, rather than trying to reach
    // the dead one.
    Launch next;
    ASSERT_TRUE(next.waitForOutput(kListening.toByteArray())) << next.output().toStdString();
    Launch reopen;
    EXPECT_EQ(reopen.waitForExit(), 0) << reopen.output().toStdString();
    EXPECT_TRUE(next.waitForOutput("reopen received from a second launch"));
}

TEST(SingleInstanceDesktopTest, ALaunchThatReachesNobodyFailsLoudly)
{
    // A live holder of the lock that never listens (hung while starting, say).
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/brevilox";
    ASSERT_TRUE(QDir().mkpath(directory));
    QLockFile holder(directory + "/instance.lock");
    // tryLock(0) takes the lock without waiting. This test process is alive, so the lock cannot be
    // judged stale, yet nothing ever listens.
    ASSERT_TRUE(holder.tryLock(0));

    Launch launch;
    // Exit code 1 marks a launch that found neither a free lock nor a listener.
    EXPECT_EQ(launch.waitForExit(), 1);
    EXPECT_TRUE(launch.output().contains("Brevilox cannot start: another instance holds the lock but does not listen"))
        << launch.output().toStdString();
}

TEST(SingleInstanceDesktopTest, ATerminationSignalQuitsLikeTheMenuAndFreesTheInstance)
{
    // Each signal gets a fresh instance, which must exit normally with code 0 and say that it quit
    // on a signal.
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        Launch first;
        ASSERT_TRUE(first.waitForOutput(kListening.toByteArray())) << first.output().toStdString();
        first.signal(number);
        EXPECT_EQ(first.waitForExit(), 0) << first.output().toStdString();
        EXPECT_TRUE(first.output().contains("quitting on a signal"));
    }
    // After all three signals, a new launch still becomes primary, so each signalled instance gave
    // up the lock.
    Launch next;
    EXPECT_TRUE(next.waitForOutput(kListening.toByteArray())) << next.output().toStdString();
}
