#pragma once

#include "shell/settings/SettingsRootView.h"
#include "shell/settings/SettingsTab.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace brevilox {

class LanguageManager;
class SettingsWindow;

// The settings window's entry point. It builds the window on the first show, centred on the
// screen holding the pointer, and keeps it for the run; a later show brings it back where the
// user left it (restored when minimised). `show(tab)` switches to the tab, `show()` keeps the tab
// shown or picked last (General at first; never stored across runs).
//
// The panes come from `panes`, called for each tab whenever the content is built: on the first
// show and again on each change of language. Pane state that must outlive that (a recording, error
// lines) belongs in a model kept outside the pane.
class SettingsWindowController final : public QObject {
    Q_OBJECT
public:
    using PaneFactory = SettingsRootView::PaneFactory;

    explicit SettingsWindowController(LanguageManager &languages, PaneFactory panes = {}, QObject *parent = nullptr);
    ~SettingsWindowController() override;

    // A line above the tabs, made with the window (it shows and hides itself); the window grows
    // by its height while it shows. Set before the first show.
    void setBanner(std::function<QWidget *()> factory) { m_banner = std::move(factory); }

    void show(std::optional<SettingsTab> tab = std::nullopt);
    SettingsTab currentTab() const { return m_tab; }
    QWidget *window() const;
    // The current content (rebuilt on a change of language); nothing before the first show.
    SettingsRootView *rootView() const;
    int showCount() const { return m_showCount; }

signals:
    // The window stopped being the active window, or closed: a shortcut recording must stop
    // and the hotkey come back.
    void deactivatedOrClosed();

private:
    void makeWindow();

    LanguageManager &m_languages;
    PaneFactory m_panes;
    std::function<QWidget *()> m_banner;
    std::unique_ptr<SettingsWindow> m_window;
    SettingsTab m_tab = SettingsTab::General;
    int m_showCount = 0;
};

} // namespace brevilox
