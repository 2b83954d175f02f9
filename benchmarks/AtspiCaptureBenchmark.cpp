// Capture of a selection through AT-SPI, end to end as the capture layer does it (focused element,
// owner, role, selected text, settable), against the desktop tests' target application: a short
// line edit and a 100 KB document. Needs a desktop session with accessibility on; run it inside
// scripts/desktop-session.sh. Reports the mean time per capture and, as counters, the median and
// 95th percentile of the single captures in milliseconds.
#include "capture/AccessibilityTextTarget.h"
#include "platform/linux/AtspiAccessibility.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>
#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <memory>

using namespace brevilox;

namespace {

// The target's own process as the frontmost application, which is what the window manager says
// while it is active.
class TargetWorkspace final : public Workspace {
public:
    qint32 pid = 0;
    std::optional<RunningApplication> frontmostApplication() const override
    {
        return RunningApplication{pid, QStringLiteral("Target"), 0};
    }
    qint32 ownPid() const override { return static_cast<qint32>(QCoreApplication::applicationPid()); }
    bool openUrl(const QUrl &) override { return false; }
    bool openAccessibilitySettings() override { return false; }
    QCoro::Task<bool> activateWindow(WindowId, std::chrono::milliseconds) override { co_return false; }
};

void pump(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(5000) && process.exitCode() == 0;
}

// Starts the target with `text` in the focused field, activates it and selects the last `select`
// characters with real key presses.
class Target {
public:
    Target(const QString &focus, const QString &text, int select)
    {
        file.open();
        file.write(text.toUtf8());
        file.flush();
        process.start(QStringLiteral(BREVILOX_TARGET_APP), {"--focus", focus, "--text-file", file.fileName()});
        QDeadlineTimer deadline(10000);
        while (windowId.isEmpty() && !deadline.hasExpired()) {
            process.waitForReadyRead(100);
            while (process.canReadLine()) {
                const QByteArray line = process.readLine().trimmed();
                if (line.startsWith("ready ")) {
                    windowId = QString::fromLatin1(line.mid(6));
                }
            }
        }
        run("xdotool", {"windowactivate", "--sync", windowId});
        QStringList keys{"key", "ctrl+End"};
        for (int i = 0; i < select; ++i) {
            keys << "shift+Left";
        }
        run("xdotool", keys);
        pump(500);
    }
    ~Target()
    {
        process.kill();
        process.waitForFinished(2000);
    }

    QTemporaryFile file;
    QProcess process;
    QString windowId;
};

double percentile(const std::vector<double> &values, double p)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * double(sorted.size())))];
}

void capture(benchmark::State &state, const QString &focus, const QString &text)
{
    AtspiAccessibility accessibility;
    Target target(focus, text, 5);
    TargetWorkspace workspace;
    workspace.pid = static_cast<qint32>(target.process.processId());
    AccessibilityTextTarget textTarget(accessibility, workspace);

    // Warm up: the first capture after start-up also waits for the focus event.
    const QDeadlineTimer ready(10000);
    bool captured = false;
    while (!captured && !ready.hasExpired()) {
        try {
            captured = QCoro::waitFor(textTarget.capture()).text.size() == 5;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "warm-up: %s\n", e.what());
            pump(100);
        }
    }
    if (!captured) {
        state.SkipWithError("the target's selection could not be captured");
        return;
    }
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const CapturedText record = QCoro::waitFor(textTarget.capture());
        const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
        benchmark::DoNotOptimize(record.text);
        state.SetIterationTime(elapsed.count());
        milliseconds.push_back(elapsed.count() * 1000.0);
    }
    state.counters["p50_ms"] = percentile(milliseconds, 0.50);
    state.counters["p95_ms"] = percentile(milliseconds, 0.95);
}

void shortField(benchmark::State &state)
{
    capture(state, QStringLiteral("line"), QStringLiteral("hello brave world"));
}

void largeDocument(benchmark::State &state)
{
    QString text;
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog, again and again. ");
    while (text.size() < 100 * 1024) {
        text += line;
        if (text.size() % 640 < line.size()) {
            text += QLatin1Char('\n');
        }
    }
    capture(state, QStringLiteral("editor"), text);
}

} // namespace

BENCHMARK(shortField)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(largeDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
