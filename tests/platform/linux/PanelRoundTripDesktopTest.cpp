// One whole run on the real desktop: the panel opens as from the hotkey over another application,
// captures its selection through AT-SPI, sends it to a backend (a loopback server), shows the answer,
// and writes it back into that application after handing the focus back to it.
#include "capture/AccessibilityCapabilityGate.h"
#include "capture/AccessibilityTextTarget.h"
#include "capture/PasteboardTextTarget.h"
#include "capture/TextCaptureService.h"
#include "core/catalogue/CommandSelectionModel.h"
#include "core/backend/DeviceManager.h"
#include "core/auth/KeychainManager.h"
#include "core/i18n/LanguageManager.h"
#include "core/catalogue/PromptManager.h"
#include "core/backend/TextProcessingService.h"
#include "base/TimerScheduler.h"
#include "core/store/UserDefaultsManager.h"
#include "fakes/FakeSecretStore.h"
#include "panel/PanelViewModel.h"
#include "panel/PanelController.h"
#include "panel/PanelRootView.h"
#include "panel/PanelWindow.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/LinuxScreens.h"
#include "platform/linux/LinuxSystemInfo.h"
#include "platform/linux/X11InputMonitor.h"
#include "platform/linux/X11Pasteboard.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XTestKeyboard.h"
#include "support/LoopbackHttpServer.h"
#include "support/TargetAppProcess.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace brevilox;
using test::LoopbackHttpServer;
using test::TargetAppProcess;
using test::Toolkit;

namespace {

// Any exception from applyResult is caught here so the Apply step cannot throw into the test; the
// outcome is judged only by the target's text and the panel hiding.
QCoro::Task<> applyDetached(PanelViewModel &model)
{
    try {
        co_await model.applyResult();
    } catch (...) {
    }
}

// Runs a nested event loop until the task finishes, so accessibility queries and the configuration
// load can be used as plain calls.
template<typename T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// The whole run against our Qt and our GTK target.
class PanelRoundTripDesktopTest : public ::testing::TestWithParam<Toolkit> {
protected:
    void SetUp() override
    {
        if (TargetAppProcess::program(GetParam()).isEmpty()) {
            GTEST_SKIP() << "this build has no GTK target (gtk+-3.0 missing)";
        }
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Toolkits, PanelRoundTripDesktopTest, ::testing::Values(Toolkit::Qt, Toolkit::Gtk),
                         [](const auto &info) { return std::string(TargetAppProcess::name(info.param)); });

TEST_P(PanelRoundTripDesktopTest, HotkeySessionRewritesTheSelectionOfAnotherApplication)
{
    LoopbackHttpServer backend;
    // Every /processText request gets this answer, the corrected text the test then expects on
    // screen and in the target.
    backend.setDefault("/processText", LoopbackHttpServer::Response::json(200, R"({"result":"Hello world"})"));

    TimerScheduler scheduler;
    QTemporaryDir dir;
    // Settings live in a temporary directory, so the run leaves no settings behind.
    SettingsStore store(dir.filePath("group.json"));
    UserDefaultsManager defaults(store);
    test::FakeSecretStore secrets;
    // The stored token is what the backend request must carry as its bearer header.
    secrets.items.insert(KeychainManager::kAccount, "session-token");
    KeychainManager keychain(secrets, store);
    LinuxSystemInfo system;
    AppConfig config = AppConfig::defaults();
    config.backendBaseURL = backend.baseUrl().toString();
    DeviceManager device(store, system, config);
    TextProcessingService processing(config, device, keychain, defaults, scheduler);
    LanguageManager languages(defaults);
    PromptManager prompts(defaults);
    CommandSelectionModel selection(prompts);

    AtspiAccessibility accessibility;
    X11EventSource source;
    // No valid event source means no X display; nothing below could run.
    ASSERT_TRUE(source.isValid());
    X11Workspace workspace(scheduler);
    X11Pasteboard pasteboard(source, scheduler);
    XTestKeyboard keyboard;
    X11InputMonitor input(source);
    AccessibilityTextTarget axTarget(accessibility, workspace);
    PasteboardTextTarget pasteboardTarget(pasteboard, keyboard, accessibility, workspace, scheduler);
    TextCaptureService capture(axTarget, pasteboardTarget, scheduler,
                               TextCaptureService::defaultOptions(axTarget, workspace, &keyboard));
    AccessibilityCapabilityGate gate(accessibility, workspace);
    PanelViewModel model(PanelViewModel::Dependencies{selection, gate, capture, processing, pasteboard, defaults,
                                                            keychain, scheduler,
                                                            qint32(QCoreApplication::applicationPid())});
    PanelController controller(
        model, [&scheduler](PanelViewModel &viewModel) -> QWidget * {
            return new PanelRootView(viewModel, scheduler, [] {});
        },
        PanelController::Environment{scheduler, input, workspace, languages, &LinuxScreens::pointerLocation,
                                     &LinuxScreens::screens});

    // The other application, frontmost, with its text selected.
    TargetAppProcess target({"--focus", "editor", "--text", "Hello wrold"}, GetParam());
    // Waits up to 10 s until AT-SPI reports the target's focused field with the whole text
    // selected, so the capture reads a real selection.
    ASSERT_TRUE(target.isReady());
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"windowactivate", "--sync", QString::number(target.windowId())}));
    ASSERT_TRUE(TargetAppProcess::run("xdotool", {"key", "ctrl+a"}));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const AccessibleElementPtr element = await(accessibility.focusedElement());
        return element && await(accessibility.selectedText(element)) == "Hello wrold";
    }, 10000));

    // The prompt configuration is loaded first so that "rewrite" can be selected; the backend
    // request must then name it.
    await(prompts.loadConfiguration());
    selection.selectCommand("rewrite");
    // Handles events queued by the selection change before the panel opens.
    QCoreApplication::processEvents();

    // Nothing further is driven after this call: the test expects the capture, the backend call
    // and the Result screen to follow on their own.
    controller.show(PanelVisibilityPolicy::OpenReason::Hotkey, true, QPointF(700, 500));
    // The result text is checked too, because the Result screen can appear while loading has not
    // finished.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return model.screen().kind == PanelViewModel::Screen::Kind::Result && !model.isLoading() &&
               model.resultText() == "Hello world";
    }, 10000)) << "screen " << int(model.screen().kind) << " result " << model.resultText().toStdString();
    EXPECT_TRUE(controller.panel().isShown());

    // Exactly one request: the selection was sent once.
    ASSERT_EQ(backend.requests().size(), 1);
    const auto &request = backend.requests().at(0);
    EXPECT_EQ(request.header("authorization"), "Bearer session-token");
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body.value("command"), "rewrite");
    // The backend receives the misspelled selection as read from the target.
    EXPECT_EQ(body.value("originalText"), "Hello wrold");

    // Apply: the panel hides, the focus goes back to the target, the answer replaces the selection.
    applyDetached(model);
    // The answer must reach the target's own text, which needs the focus back in the target.
    EXPECT_TRUE(target.waitForText("Hello world", 10000)) << target.lastText().toStdString();
    // The panel is expected hidden once the answer has been applied.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.panel().isShown(); }, 5000));
}
