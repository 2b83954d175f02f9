// The panel's own share of opening: from PanelController::show() until the window is exposed,
// with a capture that answers at once (fake accessibility, pasteboard and backend), so that what is
// measured is the session start's bookkeeping, the auto-run, placement and mapping the window.
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Reports the mean time per show and, as
// counters, the median and 95th percentile in milliseconds.
//
// showLongText/<bytes> does the same with a captured text of that size, one line without a single
// break point (the worst case for line layout); the instant answer is the text itself, so both text
// views show it. longest_step_ms is the longest the UI thread was held at once (one show() call or one
// turn of the event loop): what a user feels as a freeze. typeInAnswer/<bytes> types one character
// into the result screen's answer of that size (the real view and view model) and waits for the
// repaint, in rounds alternating with the same key in a bare QPlainTextEdit holding the same text;
// ratio_p50 and ratio_min compare the two. Its show_ms is the editor's own share of showing such
// an answer (set and first frame painted).
#include "capture/AccessibilityTextTarget.h"
#include "capture/PasteboardTextTarget.h"
#include "capture/TextCaptureService.h"
#include "core/catalogue/CommandSelectionModel.h"
#include "core/auth/KeychainManager.h"
#include "core/i18n/LanguageManager.h"
#include "core/catalogue/PromptManager.h"
#include "base/SettingsStore.h"
#include "base/TimerScheduler.h"
#include "core/store/UserDefaultsManager.h"
#include "panel/PanelViewModel.h"
#include "panel/PanelController.h"
#include "panel/AnswerEditor.h"
#include "panel/ResultView.h"
#include "panel/PanelWindow.h"

#include "fakes/FakeAccessibility.h"
#include "fakes/FakeCapabilityGate.h"
#include "fakes/FakeGlobalInputMonitor.h"
#include "fakes/FakeKeyboard.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeWorkspace.h"
#include "BenchmarkSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include "panel/PanelRootView.h"
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>
#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace brevilox;
using bench::percentile;

namespace {

const QByteArray kCommands = R"({"allCommands":[
  {"key":"grammar","value":"Fix grammar","title":"Fix grammar","emoji":""},
  {"key":"rewrite","value":"Rewrite","title":"Rewrite","emoji":""}]})";
const QByteArray kCategories = R"({"queryCategories":[
  {"key":"tone","isMultiQueryAllowed":true,"value":"tone","title":"Tone","emoji":"","queries":[
    {"key":"friendly","value":"Friendly","title":"Friendly","emoji":""}]}]})";

class InstantProcessing final : public TextProcessing {
public:
    QCoro::Task<QString> processText(QString, std::optional<QString>, QString text, QList<TextModifier>, bool,
                                     std::optional<QString>, CancellationToken) override
    {
        // The text itself as the answer: upper-casing it took the UI thread 10 ms per MB, which is
        // a backend's time, not the panel's.
        co_return text;
    }
};

// `bytes` of text (UTF-16 code units, one byte each as UTF-8) in one line without a break point.
QString unbrokenLine(qsizetype bytes)
{
    QString text;
    text.reserve(bytes);
    static const QString pattern = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    while (text.size() < bytes) {
        text += QStringView(pattern).left(std::min(pattern.size(), bytes - text.size()));
    }
    return text;
}

// Builds the panel's graph over fakes of the platform, with `selected` as the captured text, and
// hands it to `body`.
template <typename Body>
void withPanel(const QString &selected, Body &&body)
{
    QTemporaryDir dir;
    TimerScheduler scheduler;
    SettingsStore store(dir.path() + "/group.json");
    UserDefaultsManager defaults(store);
    defaults.setLoggedIn(true);
    test::FakeSecretStore secrets;
    secrets.items.insert(KeychainManager::kAccount, "token");
    KeychainManager keychain(secrets, store);
    PromptManager prompts(defaults, ResourceReader([](const QString &name) -> std::optional<QByteArray> {
        if (name == "commands.json") {
            return kCommands;
        }
        if (name == "query_categories.json") {
            return kCategories;
        }
        return std::nullopt;
    }));
    QCoro::waitFor(prompts.loadConfiguration());
    CommandSelectionModel selection(prompts);
    selection.selectCommand("grammar");
    LanguageManager languages(defaults);

    test::FakeAccessibility accessibility;
    auto element = test::FakeAccessibility::element(100);
    element->selectedText = selected;
    element->text = "Note: " + selected;
    element->selectedRange = TextRange{6, 6 + int(selected.size())};
    accessibility.focused = element;
    test::FakeWorkspace workspace;
    workspace.frontmost = RunningApplication{100, QStringLiteral("Editor"), 7};
    test::FakePasteboard pasteboard;
    test::FakeKeyboard keyboard;
    AccessibilityTextTarget axTarget(accessibility, workspace);
    PasteboardTextTarget pasteboardTarget(pasteboard, keyboard, accessibility, workspace, scheduler);
    TextCaptureService capture(axTarget, pasteboardTarget, scheduler,
                               TextCaptureService::defaultOptions(axTarget, workspace));
    test::FakeCapabilityGate gate;
    InstantProcessing processor;
    PanelViewModel model(PanelViewModel::Dependencies{selection, gate, capture, processor, pasteboard, defaults,
                                                            keychain, scheduler, workspace.pid});
    test::FakeGlobalInputMonitor monitor;
    PanelController controller(model,
                               [&scheduler](PanelViewModel &viewModel) -> QWidget * {
                                   return new PanelRootView(viewModel, scheduler, [] {});
                               },
                               PanelController::Environment{scheduler, monitor, workspace, languages,
                                                            [] { return QPointF(2000, 2000); }, {}});

    body(scheduler, model, controller);
}

void showWithText(benchmark::State &state, const QString &selected)
{
    withPanel(selected, [&](TimerScheduler &, PanelViewModel &, PanelController &controller) {
        std::vector<double> milliseconds;
        double longestStep = 0;
        const auto step = [&longestStep](auto &&work) {
            const auto start = std::chrono::steady_clock::now();
            work();
            longestStep = std::max(longestStep,
                                   std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        };
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            step([&] { controller.show(PanelVisibilityPolicy::OpenReason::Hotkey, true, QPointF(200, 150)); });
            const QDeadlineTimer deadline(60000);
            QWindow *window = controller.panel().windowHandle();
            while (!(window && window->isExposed()) && !deadline.hasExpired()) {
                step([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
                window = controller.panel().windowHandle();
            }
            // The first frame: what the user sees open.
            step([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
            const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
            if (!window || !window->isExposed()) {
                state.SkipWithError("the panel was never exposed");
                return;
            }
            state.SetIterationTime(elapsed.count());
            milliseconds.push_back(elapsed.count() * 1000.0);

            controller.close();
            while (window->isExposed() && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            }
            // The application's event loop deletes what was deleteLater()'d once control returns to it;
            // processEvents() called from outside any loop never does, and widgets left over from one
            // show would still be connected to the view model in the next.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        state.counters["p50_ms"] = percentile(milliseconds, 0.50);
        state.counters["p95_ms"] = percentile(milliseconds, 0.95);
        state.counters["longest_step_ms"] = longestStep;
    });
}

void showToExposed(benchmark::State &state)
{
    showWithText(state, QStringLiteral("Hello wrold"));
}

void showLongText(benchmark::State &state)
{
    showWithText(state, unbrokenLine(state.range(0)));
}

void typeInAnswer(benchmark::State &state)
{
    const QString answer = unbrokenLine(state.range(0));
    // The bare editor's text: the same characters in the blocks our editor shows them in (a bare
    // editor given the unbroken line needs 360 ms per key at 100 KB already).
    QString lines;
    lines.reserve(answer.size() + answer.size() / PanelTextEdit::kMaxBlockLength + 1);
    for (qsizetype at = 0; at < answer.size(); at += PanelTextEdit::kMaxBlockLength) {
        if (at > 0) {
            lines += u'\n';
        }
        lines += QStringView(answer).mid(at, PanelTextEdit::kMaxBlockLength);
    }
    withPanel(QStringLiteral("Hello"), [&](TimerScheduler &scheduler, PanelViewModel &model, PanelController &) {
        ResultView view(model, scheduler);
        view.resize(440, 440);
        view.show();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        AnswerEditor *editor = view.editor();
        // The editor's own share of showing an answer: the answer set and the first frame painted.
        const auto shown = std::chrono::steady_clock::now();
        model.setResultText(answer);
        editor->repaint();
        state.counters["show_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - shown).count();
        while (editor->isLoading()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        QPlainTextEdit bare;
        bare.resize(editor->size());
        bare.setPlainText(lines);
        bare.show();
        for (QPlainTextEdit *box : {static_cast<QPlainTextEdit *>(editor), &bare}) {
            QTextCursor cursor = box->textCursor();
            cursor.setPosition(box->document()->characterCount() / 2);
            box->setTextCursor(cursor);
            box->ensureCursorVisible();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);

        // Rounds alternate between the two boxes, so that load on the machine falls on both alike.
        const auto key = [](QPlainTextEdit *box) {
            const auto start = std::chrono::steady_clock::now();
            QTest::keyClick(box, Qt::Key_X);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        };
        std::vector<double> ours;
        std::vector<double> bares;
        for (auto _ : state) {
            bares.push_back(key(&bare));
            ours.push_back(key(editor));
            state.SetIterationTime(ours.back() / 1000.0);
        }
        if (model.resultText().size() != state.range(0) + qsizetype(ours.size())) {
            state.SkipWithError("the answer did not take every key");
        }
        const double oursMin = *std::min_element(ours.begin(), ours.end());
        const double bareMin = *std::min_element(bares.begin(), bares.end());
        state.counters["p50_ms"] = percentile(ours, 0.50);
        state.counters["min_ms"] = oursMin;
        state.counters["bare_p50_ms"] = percentile(bares, 0.50);
        state.counters["bare_min_ms"] = bareMin;
        state.counters["ratio_p50"] = percentile(ours, 0.50) / percentile(bares, 0.50);
        state.counters["ratio_min"] = oursMin / bareMin;
    });
}

} // namespace

BENCHMARK(showToExposed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(showLongText)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Arg(1000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(10'000'000);
BENCHMARK(typeInAnswer)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Arg(1000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(10'000'000);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
