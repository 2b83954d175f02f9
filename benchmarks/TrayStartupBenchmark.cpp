// Start-up and memory at rest of the app beside a bare Qt tray program, built the same way.
// Run inside the throwaway desktop: bash scripts/desktop-session.sh build/benchmarks/TrayStartupBenchmark
//
// For each program and run: a fresh StatusNotifier host of our own, a fresh settings folder with
// set-up completed, then the time from process start to its tray item registering with the host;
// 10 s later the RSS and PSS of /proc/<pid>/smaps_rollup and, over the next 5 s, the main thread's
// voluntary context switches (a timer firing at rest would show there).
#include "support/StatusNotifierHost.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

struct Sample {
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

std::optional<Sample> measure(const QString &program)
{
    QTemporaryDir config;
    QDir(config.path()).mkpath(QStringLiteral("brevilox"));
    QFile standard(config.filePath(QStringLiteral("brevilox/standard.json")));
    if (!standard.open(QIODevice::WriteOnly)) {
        return std::nullopt;
    }
    standard.write(R"({"mac_setup_completed": true})");
    standard.close();

    brevilox::test::StatusNotifierHost host;
    if (!host.start()) {
        return std::nullopt;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted(5000) ||
        !QTest::qWaitFor([&] { return !host.registeredItems().isEmpty(); }, 10000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    Sample sample;
    sample.startMs = double(clock.nsecsElapsed()) / 1e6;
    QTest::qWait(10000);
    const QString proc = QStringLiteral("/proc/%1/").arg(process.processId());
    sample.rssMiB = double(field(proc + "smaps_rollup", QStringLiteral("Rss"))) / 1024.0;
    sample.pssMiB = double(field(proc + "smaps_rollup", QStringLiteral("Pss"))) / 1024.0;
    const qint64 before = field(proc + "status", QStringLiteral("voluntary_ctxt_switches"));
    QTest::qWait(5000);
    sample.wakeups = field(proc + "status", QStringLiteral("voluntary_ctxt_switches")) - before;
    process.kill();
    process.waitForFinished();
    return sample;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = qEnvironmentVariableIsSet("RUNS") ? qEnvironmentVariableIntValue("RUNS") : 5;
    const QList<std::pair<const char *, QString>> programs = {
        {"bare Qt tray program", QStringLiteral(BREVILOX_TRAY_BASELINE)},
        {"brevilox", QStringLiteral(BREVILOX_BINARY)},
    };
    std::printf("| program | start to tray item (ms, median of %d) | RSS at rest (MiB) | PSS at rest (MiB) | wake-ups in 5 s at rest |\n|---|---|---|---|---|\n",
                runs);
    for (const auto &[name, program] : programs) {
        QList<double> start, rss, pss, wakeups;
        for (int run = 0; run < runs; ++run) {
            const std::optional<Sample> sample = measure(program);
            if (!sample) {
                std::fprintf(stderr, "%s: no tray item\n", name);
                return 1;
            }
            start << sample->startMs;
            rss << sample->rssMiB;
            pss << sample->pssMiB;
            wakeups << double(sample->wakeups);
        }
        std::printf("| %s | %.0f | %.1f | %.1f | %.0f |\n", name, median(start), median(rss), median(pss),
                    median(wakeups));
        std::fflush(stdout);
    }
    return 0;
}
