#include "shell/signin/LoginWindowController.h"

#include "core/i18n/LanguageManager.h"
#include "core/i18n/Localization.h"
#include "base/LogCategories.h"
#include "design/BXColor.h"
#include "design/BXLightPalette.h"
#include "design/LocalizedRoot.h"
#include "shell/signin/LoginView.h"
#include "shell/signin/LoginViewModel.h"
#include "shell/lifecycle/WindowPlacement.h"

#include <QVBoxLayout>

namespace brevilox {

namespace {

QCoro::Task<> activateDetached(Workspace &workspace, WindowId window, std::chrono::milliseconds timeout)
{
    // The workspace lives for the run; a refusal only leaves our window's successor in front.
    if (!co_await workspace.activateWindow(window, timeout)) {
        qCInfo(lcShell) << "The application active before sign-in could not be brought back";
    }
}

} // namespace

LoginWindowController::LoginWindowController(LanguageManager &languages, Workspace &workspace,
                                             std::unique_ptr<LoginViewModel> viewModel)
    : m_languages(languages), m_workspace(workspace), m_viewModel(std::move(viewModel))
{
    // The view model is ours, so it is the connection's context: it goes with us.
    QObject::connect(m_viewModel.get(), &LoginViewModel::succeeded, m_viewModel.get(), [this] { signedIn(); });
}

LoginWindowController::~LoginWindowController()
{
    // The model may outlive nothing here, but a flow finishing during teardown must not reach us.
    QObject::disconnect(m_viewModel.get(), &LoginViewModel::succeeded, nullptr, nullptr);
}

LoginView *LoginWindowController::view() const
{
    if (!m_window) {
        return nullptr;
    }
    auto *root = m_window->findChild<LocalizedRoot *>();
    return root ? qobject_cast<LoginView *>(root->content()) : nullptr;
}

void LoginWindowController::show()
{
    const bool visible = m_window && m_window->isVisible();
    const auto front = m_workspace.frontmostApplication();
    // A second show while our window is in front keeps the application remembered the first time.
    if (!(visible && front && front->pid == m_workspace.ownPid())) {
        m_previous = front;
    }
    if (!m_window) {
        makeWindow();
    }
    ++m_showCount;
    WindowPlacement::centreOnPointerScreen(*m_window);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void LoginWindowController::makeWindow()
{
    m_window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                      Qt::WindowCloseButtonHint);
    m_window->setObjectName(QStringLiteral("loginWindow"));
    m_window->setFixedSize(kWidth, kHeight);
    // Drawn light whatever the desktop's theme.
    m_window->setPalette(BXLightPalette::make(BXColor::background().light()));

    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *window = m_window.get();
    LoginViewModel *model = m_viewModel.get();
    auto *root = new LocalizedRoot(
        m_languages,
        [model, window]() -> QWidget * {
            const QPointer<QWidget> weak(window);
            return new LoginView(*model, [weak]() -> QWidget * { return weak.data(); });
        },
        m_window.get());
    // The title follows the language, as the content does.
    root->setWindowTitleKey(QStringLiteral("mac.login.windowTitle"));
    layout->addWidget(root);
}

void LoginWindowController::signedIn()
{
    if (m_window) {
        m_window->close();
    }
    // Our own process in front (the settings window, say) needs nothing: closing handed it back.
    if (m_previous && m_previous->pid != m_workspace.ownPid() && m_previous->window != 0) {
        activateDetached(m_workspace, m_previous->window, kFocusReturnTimeout);
    }
}

} // namespace brevilox
