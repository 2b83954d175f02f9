// Capture of a selection through AT-SPI, end to end as the capture layer does it (focused element,
// owner, role, selected text, settable), against the desktop tests' target applications (Qt and
// GTK) and a real GTK text editor (mousepad, when installed): a short line edit and a 100 KB
// document; the same selection read with bare libatspi calls
// as the floor; the selection probe; and the idle cost of a running selection watcher. Needs a desktop session with accessibility on; run it inside
// scripts/desktop-session.sh. Reports the mean time per capture and, as counters, the median and
// 95th percentile of the single captures in milliseconds.
#include "capture/SelectionProbe.h"
#include "capture/AccessibilityTextTarget.h"
#include "capture/SelectionWatcher.h"
#include "base/TimerScheduler.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiThread.h"
#include "platform/linux/LinuxScreens.h"
#include "platform/linux/X11InputMonitor.h"
#include "platform/linux/X11WorkspaceNotifications.h"
#include "support/CoroutineTestHelpers.h"
#include "BenchmarkSupport.h"

#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QEventLoop>
#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

#include "support/TargetAppProcess.h"

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <future>
#include <memory>
#include <string>

using namespace brevilox;
using bench::percentile;
using test::TargetAppProcess;
using test::Toolkit;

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

// The application a capture reads from: the tests' targets, or a real GTK editor that opens the
// text as a file (its text view is the focused element; there is no line edit).
enum class App { Qt, Gtk, GtkEditor };

const QString kGtkEditor = QStringLiteral("mousepad");

App appOf(Toolkit toolkit) { return toolkit == Toolkit::Qt ? App::Qt : App::Gtk; }

// Starts the target with `text` in the focused field, activates it and selects the last `select`
// characters with real key presses.
class Target {
public:
    Target(App app, const QString &focus, const QString &text, int select)
    {
        file.open();
        file.write(text.toUtf8());
        file.flush();
        if (app == App::GtkEditor) {
            // No single-instance server: the process started is the one that shows the file.
            process.start(QStandardPaths::findExecutable(kGtkEditor), {"--disable-server", file.fileName()});
            process.waitForStarted(5000);
            QProcess search;
            search.start(QStringLiteral("xdotool"), {"search", "--sync", "--onlyvisible", "--pid",
                                                     QString::number(process.processId())});
            search.waitForFinished(10000);
            windowId = QString::fromLatin1(search.readAllStandardOutput().split('\n').value(0).trimmed());
        } else {
            process.start(TargetAppProcess::program(app == App::Qt ? Toolkit::Qt : Toolkit::Gtk),
                          {"--focus", focus, "--text-file", file.fileName()});
        }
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

bool available(benchmark::State &state, App app)
{
    if (app == App::GtkEditor) {
        if (QStandardPaths::findExecutable(kGtkEditor).isEmpty()) {
            state.SkipWithError("mousepad is not installed (see docs/PERFORMANCE.md)");
            return false;
        }
        return true;
    }
    if (TargetAppProcess::program(app == App::Qt ? Toolkit::Qt : Toolkit::Gtk).isEmpty()) {
        state.SkipWithError("this build has no GTK target");
        return false;
    }
    return true;
}

void capture(benchmark::State &state, App app, const QString &focus, const QString &text)
{
    if (!available(state, app)) {
        return;
    }
    AtspiAccessibility accessibility;
    Target target(app, focus, text, 5);
    TargetWorkspace workspace;
    workspace.pid = static_cast<qint32>(target.process.processId());
    AccessibilityTextTarget textTarget(accessibility, workspace);

    // Warm up: the first capture after start-up also waits for the focus event.
    const QDeadlineTimer ready(10000);
    bool captured = false;
    while (!captured && !ready.hasExpired()) {
        const test::Settled<CapturedText> attempt = test::waitForSettled(textTarget.capture());
        captured = attempt.ok() && attempt.value->text.size() == 5;
        if (!attempt.ok()) {
            std::fprintf(stderr, "warm-up: %s\n", qPrintable(attempt.failure()));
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
        const test::Settled<CapturedText> record = test::waitForSettled(textTarget.capture());
        const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
        if (!record.ok()) {
            static std::string reason; // the library may keep the pointer
            reason = ("a capture failed: " + record.failure()).toStdString();
            state.SkipWithError(reason.c_str());
            break;
        }
        benchmark::DoNotOptimize(record.value->text);
        state.SetIterationTime(elapsed.count());
        milliseconds.push_back(elapsed.count() * 1000.0);
    }
    state.counters["p50_ms"] = percentile(milliseconds, 0.50);
    state.counters["p95_ms"] = percentile(milliseconds, 0.95);
}

QString largeText()
{
    QString text;
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog, again and again. ");
    while (text.size() < 100 * 1024) {
        text += line;
        if (text.size() % 640 < line.size()) {
            text += QLatin1Char('\n');
        }
    }
    return text;
}

void shortField(benchmark::State &state, App app)
{
    capture(state, app, QStringLiteral("line"), QStringLiteral("hello brave world"));
}

void largeDocument(benchmark::State &state, App app)
{
    capture(state, app, QStringLiteral("editor"), largeText());
}

// The floor: the same selection read with bare libatspi calls (the focused object's states, its
// selection, the selected text), timed on the AT-SPI thread itself: no tasks, no thread hops, no
// checks of ours.
std::optional<double> bareRead(QString *selected)
{
    std::promise<std::optional<double>> done;
    AtspiThread::instance().post([&done, selected] {
        const auto start = std::chrono::steady_clock::now();
        const AtspiFocus::Focused focused = AtspiThread::instance().focus().focusedObject();
        const GObjectPtr<AtspiText> text(focused.accessible ? atspi_accessible_get_text_iface(focused.accessible.get())
                                                           : nullptr);
        if (!text) {
            done.set_value(std::nullopt);
            return;
        }
        g_autofree AtspiRange *range = atspi_text_get_selection(text.get(), 0, nullptr);
        g_autofree gchar *utf8 = range ? atspi_text_get_text(text.get(), range->start_offset, range->end_offset, nullptr)
                                       : nullptr;
        const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
        *selected = QString::fromUtf8(utf8);
        done.set_value(elapsed.count());
    });
    return done.get_future().get();
}

void bareLibatspi(benchmark::State &state, App app, const QString &focus, const QString &text)
{
    if (!available(state, app)) {
        return;
    }
    AtspiAccessibility accessibility; // starts the AT-SPI thread
    Target target(app, focus, text, 5);
    QString selected;
    const QDeadlineTimer ready(10000);
    while (!ready.hasExpired() && (!bareRead(&selected) || selected.size() != 5)) {
        pump(100);
    }
    if (selected.size() != 5) {
        state.SkipWithError("the target's selection could not be read");
        return;
    }
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const std::optional<double> seconds = bareRead(&selected);
        state.SetIterationTime(seconds.value_or(0));
        milliseconds.push_back(seconds.value_or(0) * 1000.0);
    }
    state.counters["p50_ms"] = percentile(milliseconds, 0.50);
    state.counters["p95_ms"] = percentile(milliseconds, 0.95);
}

void bareShortField(benchmark::State &state, App app)
{
    bareLibatspi(state, app, QStringLiteral("line"), QStringLiteral("hello brave world"));
}

void bareLargeDocument(benchmark::State &state, App app)
{
    bareLibatspi(state, app, QStringLiteral("editor"), largeText());
}

// The selection probe the watcher runs after every selection gesture.
void selectionProbe(benchmark::State &state, Toolkit toolkit)
{
    if (!available(state, appOf(toolkit))) {
        return;
    }
    AtspiAccessibility accessibility;
    Target target(appOf(toolkit), QStringLiteral("editor"), QStringLiteral("hello brave world"), 5);
    SelectionProbe probe(accessibility);
    const QDeadlineTimer ready(10000);
    while (!ready.hasExpired()) {
        const SelectionProbeResult result = QCoro::waitFor(probe.probe());
        if (result.kind == SelectionProbeResult::Kind::Snapshot && result.snapshot.selectedLength == 5) {
            break;
        }
        pump(100);
    }
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const SelectionProbeResult result = QCoro::waitFor(probe.probe());
        const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
        benchmark::DoNotOptimize(result.kind);
        state.SetIterationTime(elapsed.count());
        milliseconds.push_back(elapsed.count() * 1000.0);
    }
    state.counters["p50_ms"] = percentile(milliseconds, 0.50);
    state.counters["p95_ms"] = percentile(milliseconds, 0.95);
}

// A window of our own with ~50 widgets shown, focused and hidden, as the panel is, while the
// AT-SPI thread follows focus: what the accessibility events of those cycles cost this process
// (CPU of all threads per cycle). Count the accessibility bus's messages beside it with
// dbus-monitor on that bus: a broad focus listener made every widget's state change a message.
void ownWindowCycles(benchmark::State &state)
{
    AtspiAccessibility accessibility;
    if (!accessibility.isProcessTrusted()) {
        state.SkipWithError("accessibility is off");
        return;
    }
    QWidget window;
    window.resize(520, 360);
    auto *layout = new QVBoxLayout(&window);
    QLineEdit *first = nullptr;
    for (int i = 0; i < 16; ++i) {
        auto *line = new QLineEdit(&window);
        first = first ? first : line;
        layout->addWidget(line);
        layout->addWidget(new QPushButton(QStringLiteral("Button %1").arg(i), &window));
        layout->addWidget(new QCheckBox(QStringLiteral("Option %1").arg(i), &window));
    }
    pump(500); // the bridge and the registry settle
    const auto cpuNow = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    };
    int cycles = 0;
    const double cpuStart = cpuNow();
    for (auto _ : state) {
        window.show();
        window.activateWindow();
        first->setFocus();
        const QDeadlineTimer shown(2000);
        while (!window.isActiveWindow() && !shown.hasExpired()) {
            pump(1);
        }
        pump(30);
        window.hide();
        pump(30);
        ++cycles;
    }
    state.counters["cpu_ms_per_cycle"] = (cpuNow() - cpuStart) / std::max(cycles, 1);
}

// What a running selection watcher costs while the user does nothing: timers fired and CPU time
// used by this process over two idle seconds.
class CountingScheduler final : public Scheduler {
public:
    TimerScheduler inner;
    int fired = 0;
    Duration now() const override { return inner.now(); }
    TimerId singleShot(Duration d, std::function<void()> f) override
    {
        return inner.singleShot(d, [this, f] { ++fired; f(); });
    }
    TimerId repeating(Duration d, std::function<void()> f) override
    {
        return inner.repeating(d, [this, f] { ++fired; f(); });
    }
    void cancel(TimerId id) override { inner.cancel(id); }
};

struct NoIcon final : FloatingIconPresenting {
    void show(const QRectF &) override {}
    void hide() override {}
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void idleWatcher(benchmark::State &state)
{
    AtspiAccessibility accessibility;
    SelectionProbe probe(accessibility);
    X11EventSource source;
    X11InputMonitor input(source);
    X11WorkspaceNotifications workspace(source);
    CountingScheduler scheduler;
    NoIcon icon;
    SelectionWatcher watcher(probe, icon, qint32(QCoreApplication::applicationPid()),
                             {input, workspace, scheduler, &LinuxScreens::pointerLocation, &LinuxScreens::screens});
    watcher.start();
    pump(300);
    for (auto _ : state) {
        const int firedBefore = scheduler.fired;
        const double cpuBefore = cpuSeconds();
        QEventLoop idle;
        QTimer::singleShot(2000, &idle, &QEventLoop::quit);
        idle.exec();
        state.counters["timers_fired"] = scheduler.fired - firedBefore;
        state.counters["cpu_ms_per_2s"] = (cpuSeconds() - cpuBefore) * 1000.0;
    }
}

// Wake-ups of all our threads (voluntary context switches), summed; `mainOnly`: the UI thread's.
long wakeUps(bool mainOnly = false)
{
    long total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (mainOnly && task.toLongLong() != QCoreApplication::applicationPid()) {
            continue;
        }
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:")) {
                total += line.mid(24).trimmed().toLong();
            }
        }
    }
    return total;
}

// 100 keys typed into another application while the selection watcher runs, as it does by
// default: our wake-ups (all threads, and the UI thread's alone) and CPU beyond the same time idle.
// A bare program that watches nothing wakes 0 times. First arg 1: with the watcher; 0: the
// accessibility thread alone (what is left when the watcher is off). Second arg 0: the Qt target's
// editor; 1: a real GTK editor (mousepad, skipped when it is not installed).
void typingElsewhere(benchmark::State &state)
{
    const bool gtkEditor = state.range(1) != 0;
    if (gtkEditor && !available(state, App::GtkEditor)) {
        return;
    }
    AtspiAccessibility accessibility;
    // The target reports every change of its text on its output: that goes nowhere here, or
    // reading it would be counted as our wake-up.
    QProcess target;
    std::unique_ptr<Target> editor;
    if (gtkEditor) {
        editor = std::make_unique<Target>(App::GtkEditor, QString(), QStringLiteral("hello"), 0);
    } else {
        target.setStandardOutputFile(QProcess::nullDevice());
        target.start(TargetAppProcess::program(Toolkit::Qt),
                     {"--focus", "editor", "--text", "hello", "--title", "typing-elsewhere-target"});
        run("xdotool", {"search", "--sync", "--name", "typing-elsewhere-target", "windowactivate", "--sync"});
    }
    SelectionProbe probe(accessibility);
    X11EventSource source;
    X11InputMonitor input(source);
    X11WorkspaceNotifications workspace(source);
    CountingScheduler scheduler;
    NoIcon icon;
    SelectionWatcher watcher(probe, icon, qint32(QCoreApplication::applicationPid()),
                             {input, workspace, scheduler, &LinuxScreens::pointerLocation, &LinuxScreens::screens});
    if (state.range(0) != 0) {
        watcher.start();
    }
    pump(300);
    const int keys = 100;
    struct Window {
        long wakeUps = 0;
        long mainWakeUps = 0;
        double cpuMs = 0;
    };
    const auto window = [](const QStringList &typing) {
        if (!typing.isEmpty()) {
            QProcess::startDetached(QStringLiteral("xdotool"), typing);
        }
        const long before = wakeUps();
        const long mainBefore = wakeUps(true);
        const double cpuBefore = cpuSeconds();
        QEventLoop wait;
        QTimer::singleShot(3000, &wait, &QEventLoop::quit);
        wait.exec();
        return Window{wakeUps() - before, wakeUps(true) - mainBefore, (cpuSeconds() - cpuBefore) * 1000.0};
    };
    for (auto _ : state) {
        const Window idle = window({});
        const Window typing = window({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                      QString(keys, QLatin1Char('x'))});
        state.counters["wakeups_per_key"] = double(typing.wakeUps - idle.wakeUps) / keys;
        state.counters["ui_thread_per_key"] = double(typing.mainWakeUps - idle.mainWakeUps) / keys;
        state.counters["cpu_ms_per_100_keys"] = typing.cpuMs - idle.cpuMs;
    }
    target.kill();
    target.waitForFinished(2000);
}

} // namespace

BENCHMARK_CAPTURE(selectionProbe, Qt, Toolkit::Qt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(selectionProbe, Gtk, Toolkit::Gtk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(idleWatcher)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ownWindowCycles)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(typingElsewhere)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(shortField, Qt, App::Qt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(bareShortField, Qt, App::Qt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(shortField, Gtk, App::Gtk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(bareShortField, Gtk, App::Gtk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(largeDocument, Qt, App::Qt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(bareLargeDocument, Qt, App::Qt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(largeDocument, Gtk, App::Gtk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(bareLargeDocument, Gtk, App::Gtk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(shortField, GtkEditor, App::GtkEditor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(bareShortField, GtkEditor, App::GtkEditor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(largeDocument, GtkEditor, App::GtkEditor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(bareLargeDocument, GtkEditor, App::GtkEditor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
