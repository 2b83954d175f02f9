#include "shell/settings/SettingsWindowController.h"

#include "core/i18n/Localization.h"
#include "design/LocalizedRoot.h"
#include "shell/settings/SettingsWindow.h"
#include "shell/lifecycle/WindowPlacement.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace brevilox {

SettingsWindowController::SettingsWindowController(LanguageManager &languages, PaneFactory panes, QObject *parent)
    : QObject(parent), m_languages(languages), m_panes(std::move(panes))
{
}

SettingsWindowController::~SettingsWindowController()
{
    if (m_window) {
        m_window->disconnect(this);
    }
}

QWidget *SettingsWindowController::window() const
{
    return m_window.get();
}

SettingsRootView *SettingsWindowController::rootView() const
{
    if (!m_window) {
        return nullptr;
    }
    auto *root = m_window->findChild<LocalizedRoot *>();
    return root ? qobject_cast<SettingsRootView *>(root->content()) : nullptr;
}

void SettingsWindowController::show(std::optional<SettingsTab> tab)
{
    if (tab) {
        m_tab = *tab;
        if (auto *view = rootView()) {
            view->selectTab(*tab);
        }
    }
    ++m_showCount;
    if (m_window) {
        // Back where the user left it; a minimised window comes back first.
        if (m_window->isMinimized()) {
            m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
        }
        m_window->show();
    } else {
        makeWindow();
        WindowPlacement::centreOnPointerScreen(*m_window);
        m_window->show();
    }
    m_window->raise();
    m_window->activateWindow();
}

void SettingsWindowController::makeWindow()
{
    m_window = std::make_unique<SettingsWindow>();
    connect(m_window.get(), &SettingsWindow::deactivatedOrClosed, this, &SettingsWindowController::deactivatedOrClosed);
    // Ctrl+Q in the window quits as the tray's Quit does.
    connect(m_window.get(), &SettingsWindow::quitRequested, this, [] { QCoreApplication::quit(); });

    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Of fixed size: the tabs' fixed area, and the banner above them while it shows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (m_banner) {
        layout->addWidget(m_banner());
    }
    auto *root = new LocalizedRoot(
        m_languages,
        [this]() -> QWidget * {
            auto *view = new SettingsRootView(m_panes, m_tab);
            connect(view, &SettingsRootView::tabSelected, this, [this](SettingsTab tab) { m_tab = tab; });
            return view;
        },
        m_window.get());
    // The title follows the language, as the content does.
    root->setWindowTitleKey(QStringLiteral("mac.settings.windowTitle"));
    layout->addWidget(root);
    // The size now, not at the first show: the window is placed by it before.
    layout->activate();
}

} // namespace brevilox
