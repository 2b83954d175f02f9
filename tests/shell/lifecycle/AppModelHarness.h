/*
 * Builds one AppModel over real services kept in a temporary settings directory, fake platform
 * services and a manual clock. Tracing wrappers add analytics setup, identify calls, hot key
 * registrations, language changes and watcher construction to the shared trace list. Members are
 * declared in the order they depend on each other, because C++ constructs them top to bottom and
 * later initialisers keep references to earlier members. app() makes the model lazily, through
 * factories that build the icon, panel, watcher, sign-in controller and updater when the model
 * asks for them. settle() pumps posted events and due timers between test steps.
 */
#pragma once

// A coordinator over fakes: the panel, the icon and the watcher are the real ones, the platform
// under them is faked, and time is the manual clock. Everything the start-up touches is traced in
// one list, so tests can read the order of effects.
#include "shell/lifecycle/AppModel.h"

#include "capture/AccessibilityCapabilityGate.h"
#include "capture/AccessibilityTextTarget.h"
#include "capture/FloatingIconController.h"
#include "capture/PasteboardTextTarget.h"
#include "capture/SelectionWatcher.h"
#include "capture/TextCaptureService.h"
#include "core/analytics/AnalyticsManager.h"
#include "core/auth/AuthService.h"
#include "core/catalogue/CommandSelectionModel.h"
#include "core/backend/DeviceManager.h"
#include "core/auth/KeychainManager.h"
#include "core/i18n/LanguageManager.h"
#include "core/catalogue/PromptManager.h"
#include "core/style/StyleService.h"
#include "core/store/UserDefaultsManager.h"
#include "core/auth/UserProfileManager.h"
#include "panel/PanelController.h"
#include "panel/PanelViewModel.h"
#include "panel/PanelWindow.h"
#include "shell/signin/LoginViewModel.h"
#include "shell/signin/LoginWindowController.h"
#include "shell/lifecycle/SoftwareUpdates.h"

#include "ManualScheduler.h"
#include "fakes/FakeAccessibility.h"
#include "fakes/FakeGlobalInputMonitor.h"
#include "fakes/FakeHotkeyBackend.h"
#include "fakes/FakeIdentityClient.h"
#include "fakes/FakeKeyboard.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeSystemInfo.h"
#include "fakes/FakeTextProcessing.h"
#include "fakes/FakeWorkspace.h"
#include "fakes/FakeWorkspaceNotifications.h"
#include "support/CatalogueFixture.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <QCoreApplication>

namespace brevilox::test {

// Only setup and identify leave a trace line; capture and reset are dropped. The trace list is
// held by reference, so it must outlive the client.
class TracingAnalyticsClient final : public AnalyticsClient {
public:
    explicit TracingAnalyticsClient(QStringList &trace) : m_trace(trace) {}
    void setup(const Configuration &) override { m_trace << "analytics"; }
    void capture(const QString &, const QMap<QString, QString> &) override {}
    void identify(const QString &userId) override { m_trace << "identify " + userId; }
    void reset() override {}

private:
    QStringList &m_trace;
};

class TracingHotkeys final : public HotkeyBackend {
public:
    explicit TracingHotkeys(QStringList &trace) : m_trace(trace)
    {
        // Relays presses from the fake, so a simulated press reaches anyone connected to this
        // wrapper.
        connect(&inner, &HotkeyBackend::pressed, this, &HotkeyBackend::pressed);
    }
    std::optional<HotkeyRef> registerHotkey(Qt::Key key, Qt::KeyboardModifiers modifiers) override
    {
        const auto ref = inner.registerHotkey(key, modifiers);
        // The trace line has the key's text and whether the fake accepted it; the modifiers are
        // not written.
        m_trace << QStringLiteral("hotkey %1 %2").arg(QKeySequence(key).toString(), ref ? "ok" : "refused");
        return ref;
    }
    void unregisterHotkey(HotkeyRef hotkey) override { inner.unregisterHotkey(hotkey); }
    // The hot keys registered now.
    int registeredCount() const { return static_cast<int>(inner.hotkeys.size()); }

    FakeHotkeyBackend inner;

private:
    QStringList &m_trace;
};

// The in-memory store, answering reads after `latency` on the clock when one is set, as a keyring
// over D-Bus would.
class SlowSecretStore final : public SecretStore {
public:
    QCoro::Task<Result> read(const QString &account) override
    {
        // Only reads wait on the clock, and only when a scheduler is set; write and remove answer
        // at once.
        if (scheduler) {
            co_await scheduler->sleep(latency);
        }
        co_return co_await inner.read(account);
    }
    QCoro::Task<Result> write(const QString &account, const QByteArray &secret) override
    {
        return inner.write(account, secret);
    }
    QCoro::Task<Result> remove(const QString &account) override { return inner.remove(account); }

    FakeSecretStore inner;
    // Null by default, so reads answer without waiting until a test sets it.
    Scheduler *scheduler = nullptr;
    Scheduler::Duration latency{0};
};

class NoSelectionProbe final : public SelectionProbing {
public:
    // Every probe answers with an empty result.
    QCoro::Task<SelectionProbeResult> probe() override { co_return SelectionProbeResult{}; }
};

// A plain object, so that a table test can build one per case.
class AppModelHarness {
public:
    AppModelHarness()
    {
        // The catalogue is read off the UI thread; have it ready so that sessions start on the clock alone.
        QCoro::waitFor(prompts.loadConfiguration());
        // Starts untrusted, so tests opt in to accessibility.
        accessibility.trusted = false;
        workspace.scheduler = &scheduler;
        // Another application in front, with a selection the panel can read at once.
        workspace.pid = 4242;
        workspace.frontmost = RunningApplication{100, QStringLiteral("Editor"), 7};
        workspace.applications << *workspace.frontmost;
        auto element = FakeAccessibility::element(100);
        element->selectedText = QStringLiteral("Hello");
        element->text = QStringLiteral("Hello");
        // Range 0..5 covers all five characters of "Hello", matching the selected text.
        element->selectedRange = TextRange{0, 5};
        accessibility.focused = element;
        // Each change of the effective language adds "language" to the trace.
        QObject::connect(&languages, &LanguageManager::effectiveLanguageChanged, [this] { trace << "language"; });
    }

    // The defaults, plus a project key and host for the analytics service; it is called while the
    // analytics member is being initialised.
    AppConfig config()
    {
        AppConfig config = AppConfig::defaults();
        config.analyticsProjectKey = QStringLiteral("key");
        config.analyticsHost = QStringLiteral("https://analytics.example.com");
        return config;
    }

    // Built on demand, so that each test sets the stored state first.
    AppModel &app()
    {
        // Built on the first call only; later calls return the same model.
        if (!m_app) {
            AppModel::Services services{standard, defaults, keychain, languages, analytics, identity, auth,
                                        accessibility, hotkeys, scheduler, [this] { return mouse; }};
            AppModel::Factories factories;
            factories.floatingIcon = [this] {
                return std::make_unique<FloatingIconController>(scheduler, [this] { return mouse; });
            };
            factories.viewModel = [this] {
                return std::make_unique<PanelViewModel>(PanelViewModel::Dependencies{
                    selection, gate, capture, processor, pasteboard, defaults, keychain, scheduler, 4242});
            };
            // The panel's content is a bare QWidget, on one 1920 by 1080 screen with 1040 rows
            // available.
            factories.panelController = [this](PanelViewModel &viewModel) {
                return std::make_unique<PanelController>(
                    viewModel, [](PanelViewModel &) { return new QWidget; },
                    PanelController::Environment{scheduler, monitor, workspace, languages, [this] { return mouse; },
                                                 [] { return QList<ScreenInfo>{{QRectF(0, 0, 1920, 1080),
                                                                                QRectF(0, 0, 1920, 1040)}}; }});
            };
            factories.selectionWatcher = [this](FloatingIconController &icon) {
                // Traced at construction, so tests can place the watcher's creation among the
                // other start-up effects.
                trace << "watcher built";
                return std::make_unique<SelectionWatcher>(
                    probe, icon, 4242,
                    SelectionWatcher::Environment{monitor, notifications, scheduler, [this] { return mouse; },
                                                  [] { return QList<ScreenInfo>{}; }});
            };
            // No provider is available: the sign-in window's flows end at once.
            factories.loginController = [this] {
                return std::make_unique<LoginWindowController>(
                    languages, workspace,
                    std::make_unique<LoginViewModel>(
                        LoginViewModel::Dependencies{identity, auth, profiles, analytics, scheduler, {}, {}}));
            };
            // Copied when the model is built, so assigning updaterFactory after the first app()
            // has no effect.
            factories.updater = updaterFactory;
            m_app = std::make_unique<AppModel>(std::move(services), std::move(factories));
        }
        return *m_app;
    }

    // Lets queued work and tasks waiting on the clock run.
    void settle()
    {
        // Five rounds, each taking posted events and then due timers, so work that hands off
        // between the two for a few steps completes.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            scheduler.runDue();
        }
    }

    // Declared first, because the tracing members below keep a reference to it.
    QStringList trace;
    ManualScheduler scheduler;
    // Must precede the stores, which take their file paths from it.
    QTemporaryDir dir;
    SettingsStore group{dir.filePath("group.json")};
    SettingsStore standard{dir.filePath("standard.json")};
    UserDefaultsManager defaults{group};
    // Declared before keychain, which holds it.
    SlowSecretStore secrets;
    KeychainManager keychain{secrets, group};
    FakeSystemInfo system;
    DeviceManager device{group, system, AppConfig::defaults()};
    TracingAnalyticsClient analyticsClient{trace};
    AnalyticsManager analytics{analyticsClient, config(), [](const char *) { return QString(); }};
    LanguageManager languages{defaults};
    FakeIdentityClient identity;
    UserProfileManager profiles{group};
    StyleService style{defaults, identity, AppConfig::defaults(), device, scheduler};
    AuthService auth{identity, defaults, keychain, style, profiles, device, analytics, AppConfig::defaults(), scheduler};
    PromptManager prompts{defaults, catalogue::reader()};
    CommandSelectionModel selection{prompts};

    FakeAccessibility accessibility;
    FakeWorkspace workspace;
    FakeWorkspaceNotifications notifications;
    FakePasteboard pasteboard;
    FakeKeyboard keyboard;
    AccessibilityTextTarget axTarget{accessibility, workspace};
    PasteboardTextTarget pasteboardTarget{pasteboard, keyboard, accessibility, workspace, scheduler};
    TextCaptureService capture{axTarget, pasteboardTarget, scheduler,
                               TextCaptureService::defaultOptions(axTarget, workspace)};
    AccessibilityCapabilityGate gate{accessibility, workspace};
    FakeTextProcessing processor;
    NoSelectionProbe probe;
    FakeGlobalInputMonitor monitor;
    TracingHotkeys hotkeys{trace};
    QPointF mouse{500, 300};
    // Set before app() to have start() make an update checker.
    std::function<std::unique_ptr<SoftwareUpdates>()> updaterFactory;

private:
    // Declared last, so it is destroyed first, before the services and fakes it refers to.
    std::unique_ptr<AppModel> m_app;
};

} // namespace brevilox::test
