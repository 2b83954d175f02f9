// The hotkey to the panel with the selected text in it, in applications that are not on the
// accessibility bus, beside the same in one that is. Run it inside the throwaway desktop:
//   bash scripts/desktop-session.sh build/benchmarks/OutsideAccessibilityBenchmark
//
// The panel graph is the program's own (the real capture stack over AT-SPI, XTest and the X
// clipboard, the panel's view model, controller and views, the hotkey grab), signed in with a
// stand-in token so that the capture runs. A sample brings a target to the front with its text
// selected, presses Ctrl+Alt+M with XTest on a connection of its own and takes the time at which
// the controller reports the panel shown (after the session start, so after the capture), and checks
// that the panel holds the text. Targets, all kept up for the whole run:
//   gtk           the GTK target, its accessibility bridge on: read over accessibility
//   gtk-nobridge  the same started with NO_AT_BRIDGE=1: not on the bus, copied with Ctrl+C
//   xterm         a terminal that is never on the bus: its PRIMARY selection is read
//   button        the GTK target without its bridge, its button focused, nothing selected: the panel
//                 opens empty once the copy's deadline has passed
// Each sample is taken twice in a row, alternating: as the program does now, and with the registry's
// list withheld (every application counts as one that may be known, and the capture does not ask
// which application is in front before it looks: the code before the list), so that load on the
// machine falls on both alike. ROUNDS (default 30) sets
// the samples per target and mode; CASES (comma-separated names) picks targets.
#include "platform/linux/DesktopPanelGraph.h"
#include "support/ScopedEnvironment.h"
#include "support/TargetAppProcess.h"
#include "BenchmarkSupport.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

using namespace brevilox;
using bench::percentile;
using test::ScopedEnvironment;
using test::TargetAppProcess;
using test::Toolkit;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Ctrl+Alt+M pressed and released in one go, on a connection of our own.
class HotkeyPresser {
public:
    HotkeyPresser() : m_c(xcb_connect(nullptr, nullptr))
    {
        m_keys = {bench::keycodeOf(m_c, 0xffe3), bench::keycodeOf(m_c, 0xffe9), bench::keycodeOf(m_c, 0x6d)}; // Control_L, Alt_L, m
    }
    ~HotkeyPresser() { xcb_disconnect(m_c); }

    void press()
    {
        for (xcb_keycode_t key : m_keys) {
            xcb_test_fake_input(m_c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        for (auto it = m_keys.rbegin(); it != m_keys.rend(); ++it) {
            xcb_test_fake_input(m_c, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        xcb_flush(m_c);
    }

private:
    xcb_connection_t *m_c;
    std::vector<xcb_keycode_t> m_keys;
};

// A target window and how to select its text again before a sample.
struct Target {
    QString name;
    quint64 window = 0;
    qint64 pid = 0;
    QString text;             // what the panel must show; empty: nothing selected
    QStringList selectKeys;   // xdotool commands after the activation
    bool onBus = false;       // registers with the accessibility registry
};

struct Samples {
    std::vector<double> ms;
    int looks = 0;
    int wrong = 0; // panels without the expected text
    QString firstWrong; // what the first of them showed
    QString path;
};

bool run(const QStringList &arguments)
{
    return TargetAppProcess::run(QStringLiteral("xdotool"), arguments);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = qEnvironmentVariableIsSet("ROUNDS") ? qEnvironmentVariableIntValue("ROUNDS") : 30;
    const QStringList only = qEnvironmentVariable("CASES").split(u',', Qt::SkipEmptyParts);
    const auto wanted = [&only](const char *name) { return only.isEmpty() || only.contains(QLatin1String(name)); };
    if (TargetAppProcess::program(Toolkit::Gtk).isEmpty()) {
        std::fprintf(stderr, "this build has no GTK target\n");
        return 1;
    }

    test::DesktopPanelGraph graph("stand-in-token");
    std::optional<Clock::time_point> shownAt;
    QObject::connect(&graph.controller, &PanelController::panelShown, [&shownAt](quint64) { shownAt = Clock::now(); });
    if (!graph.hotkey.registerShortcut()) {
        std::fprintf(stderr, "the hotkey could not be grabbed\n");
        return 1;
    }
    HotkeyPresser presser;

    std::vector<std::unique_ptr<TargetAppProcess>> processes;
    std::vector<Target> targets;
    const auto startGtk = [&](const char *name, bool bridge, const QStringList &arguments, const QString &text) {
        std::optional<ScopedEnvironment> noBridge;
        if (!bridge) {
            noBridge.emplace("NO_AT_BRIDGE", "1");
        }
        auto process = std::make_unique<TargetAppProcess>(arguments, Toolkit::Gtk);
        if (!process->isReady()) {
            return false;
        }
        targets.push_back(Target{QString::fromLatin1(name), process->windowId(), process->pid(), text,
                                 text.isEmpty() ? QStringList{} : QStringList{"key", "ctrl+a"}, bridge});
        processes.push_back(std::move(process));
        return true;
    };
    const QString words = QStringLiteral("A short selection of words");
    if ((wanted("gtk") && !startGtk("gtk", true, {"--focus", "editor", "--text", words}, words)) ||
        (wanted("gtk-nobridge") && !startGtk("gtk-nobridge", false, {"--focus", "editor", "--text", words}, words)) ||
        (wanted("button") && !startGtk("button", false, {"--focus", "button", "--text", words}, QString()))) {
        std::fprintf(stderr, "a GTK target did not start\n");
        return 1;
    }
    QProcess terminal;
    if (wanted("xterm")) {
        const QString xterm = QStandardPaths::findExecutable(QStringLiteral("xterm"));
        if (xterm.isEmpty()) {
            std::fprintf(stderr, "no xterm: its case is left out\n");
        } else {
            terminal.start(xterm, {"-geometry", "60x4+20+20", "-e", "sh", "-c", "printf '" + words + "\\n'; exec sleep 3600"});
            terminal.waitForStarted();
            QProcess search;
            search.start(QStringLiteral("xdotool"), {"search", "--sync", "--pid", QString::number(terminal.processId())});
            search.waitForFinished(10000);
            const quint64 window = search.readAllStandardOutput().split('\n').value(0).toULongLong();
            targets.push_back(Target{QStringLiteral("xterm"), window, terminal.processId(), words + u'\n',
                                     {"mousemove", "--window", QString::number(window), "20", "8", "click", "--repeat", "3", "1"},
                                     false});
        }
    }
    // Registered applications announce themselves a moment after their window is up: every target is
    // sampled only once the registry's list (read when the AT-SPI thread connects) gives the answer
    // the capture will get for it.
    for (const Target &target : targets) {
        if (!QTest::qWaitFor([&] { return graph.accessibility.isKnownApplication(qint32(target.pid)) == target.onBus; },
                             10000)) {
            std::fprintf(stderr, "%s: the accessibility registry never answered %s for it\n", qPrintable(target.name),
                         target.onBus ? "known" : "unknown");
            return 1;
        }
    }

    std::printf("load at start %.1f\n", bench::loadAverage());
    std::map<std::pair<QString, bool>, Samples> results;
    for (int round = 0; round < rounds; ++round) {
        for (const Target &target : targets) {
            for (const bool withheld : {round % 2 == 1, round % 2 == 0}) {
                Samples &samples = results[{target.name, withheld}];
                // Select again: the last sample's panel took the focus, and the copy restored the
                // clipboard. A triple click now and then lands as a double click: tried again.
                bool selected = false;
                for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
                    selected = run(QStringList{"windowactivate", "--sync", QString::number(target.window)} + target.selectKeys) &&
                               (target.text.isEmpty() || QTest::qWaitFor([&] {
                                    return QCoro::waitFor(graph.pasteboard.readSelectionOf(qint32(target.pid))) == target.text;
                                }, 1000));
                }
                if (!selected) {
                    ++samples.wrong;
                    samples.firstWrong = QStringLiteral("not selected");
                    continue;
                }
                QTest::qWait(50); // focus events and the selection's announcements settle
                graph.accessibility.withholdRegistry = withheld;
                graph.accessibility.looks = 0;
                shownAt.reset();
                const Clock::time_point pressed = Clock::now();
                presser.press();
                // An event loop of its own, not QTest::qWaitFor: that sleeps 10 ms between turns,
                // and every answer from another process would wait out the sleep.
                {
                    QEventLoop loop;
                    QObject::connect(&graph.controller, &PanelController::panelShown, &loop, &QEventLoop::quit);
                    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
                    if (!shownAt) {
                        loop.exec();
                    }
                }
                if (!shownAt) {
                    ++samples.wrong;
                    samples.firstWrong = QStringLiteral("no panel");
                    continue;
                }
                samples.ms.push_back(msSince(pressed, *shownAt));
                samples.looks += graph.accessibility.looks;
                const std::optional<CapturedText> captured = graph.model.captured();
                const QString shown = captured ? captured->text : QString();
                if (shown != target.text) {
                    if (samples.wrong++ == 0) {
                        samples.firstWrong = captured ? QStringLiteral("other text: ") + captured->text.left(40).toHtmlEscaped() : QStringLiteral("no text");
                    }
                }
                samples.path = !captured ? QStringLiteral("none")
                               : captured->source == CapturedText::Source::Accessibility ? QStringLiteral("accessibility")
                                                                                         : QStringLiteral("copy/selection");
                graph.controller.close();
                QTest::qWait(30);
            }
        }
    }
    std::printf("load at end %.1f\n", bench::loadAverage());
    std::printf("%-14s %-18s %5s %8s %8s %8s %8s %7s %6s  %s\n", "target", "mode", "n", "min", "p50", "p95", "max",
                "looks", "wrong", "path (first wrong)");
    for (const auto &[key, samples] : results) {
        const auto &ms = samples.ms;
        std::printf("%-14s %-18s %5zu %8.1f %8.1f %8.1f %8.1f %7.1f %6d  %s\n", qPrintable(key.first),
                    key.second ? "registry withheld" : "now", ms.size(),
                    ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()), percentile(ms, 0.5), percentile(ms, 0.95),
                    ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()),
                    ms.empty() ? 0 : double(samples.looks) / double(ms.size()), samples.wrong,
                    qPrintable(samples.path + (samples.firstWrong.isEmpty() ? QString() : " (" + samples.firstWrong + ")")));
    }
    if (terminal.state() != QProcess::NotRunning) {
        terminal.kill();
        terminal.waitForFinished(2000);
    }
    return 0;
}
