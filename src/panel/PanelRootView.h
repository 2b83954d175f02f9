#pragma once

#include "core/Scheduler.h"
#include "panel/MacPanelViewModel.h"

#include <QWidget>

#include <functional>

namespace brevilox {

class CommandBarView;
class PanelHeader;
class PanelToastView;

// The whole content of the command panel: a 440 × 440 light card with rounded corners and a
// hairline border, the header on every screen, the command bar with a divider on the screens that
// work on a text (command, result, empty), the current screen's view below, and the view model's
// toast near the bottom edge. Escape goes to the view model on every screen.
//
// It keeps nothing of its own: what it shows is read from the view model, so a new root (the
// language changed) shows the same state.
class PanelRootView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 440;
    static constexpr qreal kCornerRadius = 14.0;

    // `requestAccess` asks the system for accessibility access (the permission wall's button).
    PanelRootView(MacPanelViewModel &viewModel, Scheduler &scheduler, std::function<void()> requestAccess,
                  QWidget *parent = nullptr);

    PanelHeader *header() const { return m_header; }
    CommandBarView *commandBar() const { return m_commandBar; }
    // The command bar's strip (bar and divider); hidden on the pickers and the two gate walls.
    QWidget *commandBarArea() const { return m_commandBarArea; }
    // The view of the current screen.
    QWidget *content() const { return m_content; }
    PanelToastView *toast() const { return m_toast; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showScreen();
    QWidget *makeContent(const MacPanelViewModel::Screen &screen);

    MacPanelViewModel &m_viewModel;
    Scheduler &m_scheduler;
    std::function<void()> m_requestAccess;
    PanelHeader *m_header;
    QWidget *m_commandBarArea;
    CommandBarView *m_commandBar;
    QWidget *m_contentArea;
    QWidget *m_content = nullptr;
    std::optional<MacPanelViewModel::Screen> m_shownScreen;
    QWidget *m_border;
    PanelToastView *m_toast;
};

} // namespace brevilox
