// Start-up and memory at rest of the app beside a bare Qt tray program, built the same way.
// Run inside the throwaway desktop: bash scripts/desktop-session.sh build/benchmarks/TrayStartupBenchmark
//
// For each program and run: a fresh StatusNotifier host of our own, a fresh settings folder with
// set-up completed, then the time from process start to its tray item registering with the host;
// 10 s later the RSS and PSS of /proc/<pid>/smaps_rollup and, over the next 5 s, the main thread's
// voluntary context switches (a timer firing at rest would show there). The runs alternate between
// the programs; OTHER=<program> adds another build of ours to them (the code before a change).
// START_ONLY=1 measures the start alone (no wait at rest), for many rounds: RUNS=30.
// SIGNED_IN=1 signs our program in against the stand-in server once, before the runs, and keeps its
// settings folder over its runs (a signed-in user's session is in the keyring and their profile in
// that folder); each run checks that the tray still offers "Sign out".
#include "support/StandInSignIn.h"
#include "support/StatusNotifierHost.h"
#include "BenchmarkSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using brevilox::bench::loadAverage;
using brevilox::bench::percentile;
using brevilox::test::StandInSignIn;

struct Sample {
    bool signedIn = false;
    double startMs = 0;
    double rssMiB = 0;
    double pssMiB = 0;
    qint64 wakeups = 0;
};

qint64 field(const QString &path, const QString &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QString text = QString::fromUtf8(file.readAll());
    const QRegularExpression pattern(QStringLiteral("^%1:\\s+(\\d+)").arg(name), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// MAPPINGS=1: where the resident memory at rest is, by file (anonymous memory under its kind).
void printMappings(const QString &path, const QString &program)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    QMap<QString, qint64> kib;
    QString current;
    const QRegularExpression header(QStringLiteral("^[0-9a-f]+-[0-9a-f]+ \\S+ \\S+ \\S+ \\S+\\s*(.*)$"));
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (const QRegularExpressionMatch match = header.match(line); match.hasMatch()) {
            current = match.captured(1).isEmpty() ? QStringLiteral("[anonymous]") : match.captured(1);
        } else if (line.startsWith(QLatin1String("Rss:"))) {
            kib[current] += line.mid(4).trimmed().split(QLatin1Char(' ')).value(0).toLongLong();
        }
    }
    QList<std::pair<qint64, QString>> sorted;
    for (auto it = kib.cbegin(); it != kib.cend(); ++it) {
        sorted.append({it.value(), it.key()});
    }
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    std::printf("%s, resident at rest by mapping (KiB):\n", qPrintable(program));
    for (const auto &[size, name] : sorted) {
        if (size >= 64) {
            std::printf("  %6lld %s\n", static_cast<long long>(size), qPrintable(name));
        }
    }
}

// Writes a settings folder with set-up completed, unless it has one.
bool prepareConfig(const QString &configHome)
{
    QDir(configHome).mkpath(QStringLiteral("brevilox"));
    QFile standard(QDir(configHome).filePath(QStringLiteral("brevilox/standard.json")));
    if (standard.exists()) {
        return true;
    }
    if (!standard.open(QIODevice::WriteOnly)) {
        return false;
    }
    standard.write(R"({"mac_setup_completed": true})");
    return true;
}

// `configHome` empty: a new settings folder for this run. `signIn`: our program against the
// stand-in server; `signInFirst`: signs in through the tray and returns once signed in.
std::optional<Sample> measure(const QString &program, const QString &dataHome, const QString &configHome = {},
                              const StandInSignIn *signIn = nullptr, bool signInFirst = false)
{
    QTemporaryDir newConfig;
    const QString config = configHome.isEmpty() ? newConfig.path() : configHome;
    if (!prepareConfig(config)) {
        return std::nullopt;
    }

    brevilox::test::StatusNotifierHost host;
    if (!host.start()) {
        return std::nullopt;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    if (signIn) {
        signIn->configure(environment);
    }
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    const auto started = std::chrono::steady_clock::now();
    process.start(program, {});
    // Waits for the host's stamp, not for its list of items: the list is filled on this thread by a
    // queued call that can run before the watcher's thread has written the stamp, and a stamp read
    // as 0 then printed minus the whole uptime as a start.
    if (!process.waitForStarted(5000) ||
        !QTest::qWaitFor([&] { return host.firstRegistrationNs() != 0; }, 10000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (signInFirst) {
        const bool done = StandInSignIn::signIn(host);
        // Asked to quit, so that what it stores is written.
        process.terminate();
        process.waitForFinished(5000);
        return done ? std::optional<Sample>(Sample{true}) : std::nullopt;
    }
    Sample sample;
    // From the host's own stamp (the wait above looks only every 10 ms), on the clock `started` is
    // on: std::chrono::steady_clock in both, one process.
    sample.startMs =
        double(host.firstRegistrationNs() -
               std::chrono::duration_cast<std::chrono::nanoseconds>(started.time_since_epoch()).count()) /
        1e6;
    // START_ONLY=1: the start alone, for many quick rounds.
    if (qEnvironmentVariableIsSet("START_ONLY")) {
        process.kill();
        process.waitForFinished();
        return sample;
    }
    QTest::qWait(10000);
    const QString proc = QStringLiteral("/proc/%1/").arg(process.processId());
    if (qEnvironmentVariableIsSet("MAPPINGS")) {
        printMappings(proc + "smaps", program);
    }
    sample.rssMiB = double(field(proc + "smaps_rollup", QStringLiteral("Rss"))) / 1024.0;
    sample.pssMiB = double(field(proc + "smaps_rollup", QStringLiteral("Pss"))) / 1024.0;
    const qint64 before = field(proc + "status", QStringLiteral("voluntary_ctxt_switches"));
    QTest::qWait(5000);
    sample.wakeups = field(proc + "status", QStringLiteral("voluntary_ctxt_switches")) - before;
    sample.signedIn = signIn && StandInSignIn::signedIn(host);
    process.kill();
    process.waitForFinished();
    return sample;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = qEnvironmentVariableIsSet("RUNS") ? qEnvironmentVariableIntValue("RUNS") : 5;
    QList<std::pair<const char *, QString>> programs = {
        {"bare Qt tray program", QStringLiteral(BREVILOX_TRAY_BASELINE)},
        {"brevilox", QStringLiteral(BREVILOX_BINARY)},
    };
    // OTHER=<program>: another build of ours in the same rounds (the code before a change).
    if (const QString other = qEnvironmentVariable("OTHER"); !other.isEmpty()) {
        programs.append({"OTHER", other});
    }
    // Runs alternate between the programs, so that a change of load falls on all of them alike.
    // Each program keeps its data folder over its runs, as a user's does (a build-tree program
    // registers itself there with the desktop); the settings folder is new for every run.
    std::vector<std::unique_ptr<QTemporaryDir>> dataHomes;
    std::vector<std::unique_ptr<QTemporaryDir>> configHomes;
    for (qsizetype index = 0; index < programs.size(); ++index) {
        dataHomes.push_back(std::make_unique<QTemporaryDir>());
        configHomes.push_back(std::make_unique<QTemporaryDir>());
    }
    std::unique_ptr<StandInSignIn> signIn;
    if (qEnvironmentVariableIntValue("SIGNED_IN")) {
        signIn = std::make_unique<StandInSignIn>();
        if (!signIn->start()) {
            std::fprintf(stderr, "no stand-in server\n");
            return 1;
        }
        for (qsizetype index = 1; index < programs.size(); ++index) {
            if (!measure(programs.at(index).second, dataHomes.at(size_t(index))->path(),
                         configHomes.at(size_t(index))->path(), signIn.get(), true)) {
                std::fprintf(stderr, "%s: could not sign in\n", programs.at(index).first);
                return 1;
            }
        }
    }
    QList<QList<double>> start(programs.size()), rss(programs.size()), pss(programs.size()),
        wakeups(programs.size());
    for (int run = 0; run < runs; ++run) {
        for (qsizetype index = 0; index < programs.size(); ++index) {
            // Our builds (every program but the first) signed in, when asked, with their kept folder.
            const bool ours = index > 0 && signIn;
            const std::optional<Sample> sample =
                measure(programs.at(index).second, dataHomes.at(size_t(index))->path(),
                        ours ? configHomes.at(size_t(index))->path() : QString(), ours ? signIn.get() : nullptr);
            if (!sample) {
                std::fprintf(stderr, "%s: no tray item\n", programs.at(index).first);
                return 1;
            }
            if (sample->startMs <= 0) {
                std::fprintf(stderr, "%s: a start of %.1f ms cannot be\n", programs.at(index).first, sample->startMs);
                return 1;
            }
            if (index > 0 && signIn && !qEnvironmentVariableIsSet("START_ONLY") && !sample->signedIn) {
                std::fprintf(stderr, "run %d, %s: not signed in at rest\n", run + 1, programs.at(index).first);
                return 1;
            }
            std::fprintf(stderr, "run %d, %s: %.1f ms\n", run + 1, programs.at(index).first, sample->startMs);
            start[index] << sample->startMs;
            rss[index] << sample->rssMiB;
            pss[index] << sample->pssMiB;
            wakeups[index] << double(sample->wakeups);
        }
    }
    std::printf("%s; load average %.1f at the end\n", signIn ? "signed in" : "signed out", loadAverage());
    std::printf("| program | start to tray item (ms, median of %d) | min | RSS at rest (MiB) | PSS at rest (MiB) | "
                "wake-ups in 5 s at rest |\n|---|---|---|---|---|---|\n",
                runs);
    for (qsizetype index = 0; index < programs.size(); ++index) {
        std::printf("| %s | %.0f | %.0f | %.1f | %.1f | %.0f |\n", programs.at(index).first, percentile(start[index], 0.5),
                    *std::min_element(start[index].begin(), start[index].end()), percentile(rss[index], 0.5),
                    percentile(pss[index], 0.5), percentile(wakeups[index], 0.5));
    }
    return 0;
}
