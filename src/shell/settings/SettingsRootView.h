#pragma once

#include "shell/settings/SettingsTab.h"

#include <QPointer>
#include <QTabWidget>

#include <array>
#include <functional>

namespace brevilox {

// The settings window's content: the four tabs General, Style, Account and About in this order,
// each with its title and icon, on a fixed 560 x 540 area. Each tab's pane comes from the pane
// factory (a plain empty pane where it gives none); General and Account sit 8 pixels below the
// tab bar. Texts are looked up when it is built: the window rebuilds it on a change of language.
class SettingsRootView final : public QTabWidget {
    Q_OBJECT
public:
    using PaneFactory = std::function<QWidget *(SettingsTab)>;

    static constexpr int kWidth = 560;
    static constexpr int kHeight = 540;
    static constexpr std::array<SettingsTab, 4> kTabs{SettingsTab::General, SettingsTab::Style, SettingsTab::Account,
                                                      SettingsTab::About};

    SettingsRootView(const PaneFactory &panes, SettingsTab selected, QWidget *parent = nullptr);
    ~SettingsRootView() override;

    SettingsTab selectedTab() const;
    void selectTab(SettingsTab tab);
    // The pane the factory gave for `tab` (or the placeholder).
    QWidget *pane(SettingsTab tab) const;

    // The text key and the system symbol of a tab's label, and its top inset.
    static QString titleKey(SettingsTab tab);
    static QString symbolName(SettingsTab tab);
    static int topInset(SettingsTab tab);

signals:
    void tabSelected(SettingsTab tab);

private:
    std::array<QPointer<QWidget>, 4> m_panes;
};

} // namespace brevilox
