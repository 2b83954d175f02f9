// The copy fallback from keys-up to text in hand: snapshot of the user's clipboard (another
// client's), the simulated Ctrl+C into the target application, its answer, and the restore.
// Runs against the desktop tests' target application inside the throwaway desktop:
//   scripts/desktop-session.sh build/benchmarks/CopyFallbackBenchmark
#include "capture/PasteboardTextTarget.h"
#include "base/TimerScheduler.h"
#include "platform/Accessibility.h"
#include "platform/linux/X11Pasteboard.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XTestKeyboard.h"
#include "platform/linux/X11ClipboardClient.h" // tests/: the other client of the desktop tests
#include "support/CoroutineTestHelpers.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

using namespace brevilox;

namespace {

// Trusted, and nothing else: the copy fallback asks no more of accessibility.
class TrustedAccessibility final : public Accessibility {
public:
    bool isProcessTrusted() const override { return true; }
    void requestTrust() override {}
    QCoro::Task<AccessibleElementPtr> focusedElement() override { co_return AccessibleElementPtr(); }
    QCoro::Task<std::optional<qint32>> processId(AccessibleElementPtr) override { co_return std::nullopt; }
    QCoro::Task<Role> role(AccessibleElementPtr) override { co_return Role::unknown; }
    QCoro::Task<std::optional<QString>> selectedText(AccessibleElementPtr) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> text(AccessibleElementPtr) override { co_return std::nullopt; }
    QCoro::Task<std::optional<TextRange>> selectedRange(AccessibleElementPtr) override { co_return std::nullopt; }
    QCoro::Task<bool> isSelectedTextSettable(AccessibleElementPtr) override { co_return false; }
    QCoro::Task<bool> hasEditableAncestor(AccessibleElementPtr) override { co_return false; }
    QCoro::Task<bool> setSelectedText(AccessibleElementPtr, QString, std::optional<QString>) override { co_return false; }
    void setMessagingTimeout(const AccessibleElementPtr &, std::chrono::milliseconds) override {}
    QCoro::Task<std::optional<QRectF>> boundsForRange(AccessibleElementPtr, TextRange) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QRectF>> frame(AccessibleElementPtr) override { co_return std::nullopt; }
};

double percentile(const std::vector<double> &values, double p)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5))];
}

void copyFallback(benchmark::State &state)
{
    QProcess target;
    target.start(QStringLiteral(BREVILOX_TARGET_APP), {QStringLiteral("--text"), QStringLiteral("a short selection")});
    if (!target.waitForReadyRead(10000)) {
        state.SkipWithError("the target application did not start");
        return;
    }
    const QByteArray window = target.readLine().trimmed().mid(6);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                                 QString::fromLatin1(window), QStringLiteral("key"), QStringLiteral("ctrl+a")});

    X11EventSource source;
    TimerScheduler scheduler;
    X11Pasteboard pasteboard(source, scheduler);
    XTestKeyboard keyboard;
    TrustedAccessibility accessibility;
    X11Workspace workspace(scheduler);
    PasteboardTextTarget fallback(pasteboard, keyboard, accessibility, workspace, scheduler);
    test::X11ClipboardClient user;

    for (auto _ : state) {
        user.own({{"UTF8_STRING", "user's text"}, {"text/plain;charset=utf-8", "user's text"}});
        QTest::qWait(5);
        QElapsedTimer clock;
        clock.start();
        // A failed capture throws: waited for so that the throw ends the wait and is reported.
        const test::Settled<CapturedText> captured = test::waitForSettled(fallback.capture());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!captured.ok()) {
            static std::string reason; // the library may keep the pointer
            reason = ("the copy failed: " + captured.failure()).toStdString();
            state.SkipWithError(reason.c_str());
            break;
        }
        if (captured.value->text != QLatin1String("a short selection")) {
            state.SkipWithError("the copy returned other text");
            break;
        }
    }
    target.kill();
    target.waitForFinished();
}
BENCHMARK(copyFallback)
    ->Iterations(1)
    ->Repetitions(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p50", [](const std::vector<double> &v) { return percentile(v, 0.50); })
    ->ComputeStatistics("p95", [](const std::vector<double> &v) { return percentile(v, 0.95); })
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
