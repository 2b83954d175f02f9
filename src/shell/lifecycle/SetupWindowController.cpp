/*
 * Owns the first-run set-up window and its flow model. show() first asks asynchronously whether
 * someone is signed in, then builds both once and brings the window forward. The model reaches the
 * coordinator through SetupHost for completion and hand-offs, and a window close deletes window
 * and model later. A shared alive flag stops a build that resumes after the controller is gone,
 * and the building flag keeps repeated shows from starting a second build.
 */
#include "shell/lifecycle/SetupWindowController.h"

#include "capture/AccessibilityCapabilityGate.h"
#include "core/analytics/AnalyticsManager.h"
#include "base/LogCategories.h"
#include "design/LocalizedRoot.h"
#include "panel/PanelController.h"
#include "panel/PanelWindow.h"
#include "setup/SetupLiveFacts.h"
#include "setup/SetupModel.h"
#include "setup/SetupRootView.h"
#include "setup/SetupSignIn.h"
#include "setup/SetupWindow.h"
#include "shell/lifecycle/SetupHost.h"
#include "shell/signin/LoginViewModel.h"
#include "shell/settings/SettingsWindowController.h"
#include "platform/MotionPreference.h"

#include <QGuiApplication>
#include <QScreen>

namespace brevilox {

namespace {

// The set-up window's sign-in buttons over the shell's sign-in view model. Destroying it destroys
// the view model, which ends a waiting flow without reporting anything; nothing reaches the set-up
// model after that.
class LoginViewModelSignIn final : public SetupSignIn {
public:
    // The four loading, error and page signals all become one stateChanged, so the set-up view
    // re-reads every getter on any change.
    explicit LoginViewModelSignIn(std::unique_ptr<LoginViewModel> login) : m_login(std::move(login))
    {
        for (auto signal : {&LoginViewModel::isGoogleLoadingChanged, &LoginViewModel::isAppleLoadingChanged,
                            &LoginViewModel::errorMessageChanged, &LoginViewModel::pageAddressChanged}) {
            connect(m_login.get(), signal, this, &SetupSignIn::stateChanged);
        }
        connect(m_login.get(), &LoginViewModel::succeeded, this, &SetupSignIn::succeeded);
    }

    ~LoginViewModelSignIn() override
    {
        // Disconnected before the view model is released, so nothing it emits while being
        // destroyed reaches the set-up side.
        m_login->disconnect(this);
        m_login.reset();
    }

    bool isGoogleLoading() const override { return m_login->isGoogleLoading(); }
    bool isAppleLoading() const override { return m_login->isAppleLoading(); }
    QString errorMessage() const override { return m_login->errorMessageText(); }
    QUrl pageAddress() const override { return m_login->pageAddress(); }
    // The flows run on by themselves; their outcome reaches us through the signals.
    void signInWithGoogle(QWidget *window) override { m_login->signInWithGoogle(window); }
    void signInWithApple(QWidget *window) override { m_login->signInWithApple(window); }
    void cancel() override { m_login->cancel(); }

private:
    std::unique_ptr<LoginViewModel> m_login;
};

} // namespace

SetupWindowController::SetupWindowController(QObject *parent) : QObject(parent) {}

// The shared flag is cleared first, so a pending buildAndShow stops when it resumes; the model is
// closed before deletion so its flows end.
SetupWindowController::~SetupWindowController()
{
    *m_alive = false;
    // Window and model go with us; nothing they send while going may reach us.
    if (m_window) {
        m_window->disconnect(this);
    }
    if (m_model) {
        m_model->disconnect(this);
        m_model->close();
    }
    delete m_window.data();
    delete m_model.data();
}

void SetupWindowController::configure(Dependencies dependencies)
{
    m_deps = std::make_unique<Dependencies>(std::move(dependencies));
}

void SetupWindowController::show()
{
    // Sent before the configuration check, so even an unconfigured controller reports every
    // request.
    emit showRequested();
    if (!m_deps) {
        qCWarning(lcShell) << "The set-up window was asked for before it was configured";
        return;
    }
    if (m_window) {
        present();
        return;
    }
    // A build in flight ends with present(), so a second show only needs to wait for it.
    if (!m_building) {
        buildAndShow(); // detached; it ends on its own
    }
}

QCoro::Task<> SetupWindowController::buildAndShow()
{
    m_building = true;
    // Copied before the await: the controller may be destroyed while suspended, but this shared
    // flag survives it.
    const std::shared_ptr<bool> alive = m_alive;
    const bool signedIn = co_await SetupLiveFacts::isSignedIn(m_deps->defaults, m_deps->keychain);
    if (!*alive) {
        co_return;
    }
    m_building = false;
    if (!m_window) {
        makeWindow(signedIn, m_deps->gate.isGranted());
    }
    present();
}

void SetupWindowController::makeWindow(bool signedIn, bool trusted)
{
    Dependencies &deps = *m_deps;
    // These are addresses of the referred objects, not of fields in m_deps, so the lambdas below
    // do not point into the dependencies struct.
    SetupHost *host = &deps.host;
    AccessibilityCapabilityGate *gate = &deps.gate;
    AnalyticsManager *analytics = &deps.analytics;
    UserDefaultsManager *defaults = &deps.defaults;
    KeychainManager *keychain = &deps.keychain;

    SetupEnvironment env;
    env.isSignedIn = [defaults, keychain] { return SetupLiveFacts::isSignedIn(*defaults, *keychain); };
    env.isTrusted = [gate] { return gate->isGranted(); };
    env.openAccessibilitySettings = [gate] { gate->requestAccess(); };
    env.shortcutDisplay = [host] { return host->shortcutText(); };
    env.logStep = [analytics](SetupPage page) { analytics->trackSetupStep(setupStepName(page)); };
    env.pollInterval = 1.0;
    env.timeScale = 1.0;
    env.paneName = AccessibilityPaneName::current();

    // The model gets its own sign-in adapter over a fresh login view model and starts from the
    // facts read just before building.
    auto *model = new SetupModel(std::move(env), std::make_unique<LoginViewModelSignIn>(deps.makeLoginViewModel()),
                                 SetupFacts::atStart(signedIn, trusted), deps.scheduler);
    const QPointer<SetupModel> weakModel(model);

    Scheduler *scheduler = &deps.scheduler;
    SetupRootView::Options options;
    if (const MotionPreference *motion = deps.motion) {
        options.reducesMotion = [motion] { return motion->reducesMotion(); };
    }
    // Whenever the root asks this factory for content after the model is gone, a plain widget is
    // returned instead of a view over it.
    auto *root = new LocalizedRoot(deps.languages, [weakModel, scheduler, options]() -> QWidget * {
        if (!weakModel) {
            return new QWidget;
        }
        return new SetupRootView(*weakModel, *scheduler, options);
    });
    auto *window = new SetupWindow(root);
    // The title follows the language, as the content does.
    root->setWindowTitleKey(QStringLiteral("Set up Brevilox"));
    const QPointer<SetupWindow> weakWindow(window);

    model->presentingWindow = [weakWindow]() -> QWidget * { return weakWindow.data(); };
    connect(model, &SetupModel::bringToFrontRequested, window, [window] {
        window->show();
        window->raise();
        window->activateWindow();
    });
    connect(model, &SetupModel::completed, this, [host] { host->markSetupCompleted(); });
    connect(model, &SetupModel::handOffRequested, this, &SetupWindowController::handOff);
    // Compared with m_window, so a close from a window that is no longer the current one does
    // nothing.
    connect(window, &SetupWindow::closed, this, [this, weakWindow] {
        if (weakWindow == m_window) {
            windowClosed();
        }
    });

    m_window = window;
    m_model = model;
    // Entered only after the signals are connected and the members set, so whatever the first page
    // emits reaches the handlers above.
    model->enter(model->page());

    // Centred on the screen with the pointer's focus: the primary one.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // For example, a 600x400 window with an available area centred on (960,520) moves to
        // (661,321), because QRect halves the width and height minus one.
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    qCInfo(lcShell) << "Set-up window built" << (signedIn ? "(signed in)" : "(signed out)")
                    << (trusted ? "(accessibility on)" : "(accessibility off)");
}

void SetupWindowController::present()
{
    if (!m_window) {
        return;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void SetupWindowController::windowClosed()
{
    // The close may come from a button of the window itself: both go once the handler returned.
    if (m_model) {
        m_model->close();
        m_model->deleteLater();
    }
    if (m_window) {
        m_window->deleteLater();
    }
    // Cleared at once, so a show() right after this builds a new window instead of presenting the
    // one awaiting deletion.
    m_model = nullptr;
    m_window = nullptr;
}

void SetupWindowController::handOff(SetupHandOff handOff)
{
    if (!m_deps) {
        return;
    }
    if (m_window) {
        // The frame is read before close() clears the members; GetStarted then anchors the panel
        // to it instead of opening the settings.
        const QRectF frame(m_window->frameGeometry());
        m_window->close(); // clears window and model through windowClosed()
        if (handOff == SetupHandOff::GetStarted) {
            PanelController &panel = m_deps->host.panelController();
            const QPointF point = SetupWindow::panelAnchor(frame, panel.panel().frame().size());
            m_deps->host.openPanelAfterSetup(point);
            return;
        }
    } else if (handOff == SetupHandOff::GetStarted) {
        return;
    }
    m_deps->host.settingsController().show(SettingsTab::General);
}

} // namespace brevilox
