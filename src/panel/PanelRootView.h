#pragma once

#include "base/Scheduler.h"
#include "panel/PanelViewModel.h"

#include <QHash>
#include <QWidget>

#include <functional>

namespace brevilox {

class CommandBarView;
class PanelHeader;
class BXToast;

// The whole content of the command panel: a 440 × 440 light card with rounded corners and a
// hairline border, the header on every screen, the command bar with a divider on the screens that
// work on a text (command, result, empty), the current screen's view below, and the view model's
// toast near the bottom edge. Escape goes to the view model on every screen.
//
// It keeps nothing of its own: what it shows is read from the view model, so a new root (the
// language changed) shows the same state. Each screen's view is built the first time it is needed
// (a modifier picker once per category) and kept: a view shown again is first reset from the view
// model, so it looks as a newly built one would. Only the shown view is visible; a hidden view's
// shortcuts do not answer.
class PanelRootView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 440;
    static constexpr qreal kCornerRadius = 14.0;

    // `requestAccess` asks the system for accessibility access (the permission wall's button).
    PanelRootView(PanelViewModel &viewModel, Scheduler &scheduler, std::function<void()> requestAccess,
                  QWidget *parent = nullptr);

    PanelHeader *header() const { return m_header; }
    CommandBarView *commandBar() const { return m_commandBar; }
    // The command bar's strip (bar and divider); hidden on the pickers and the two gate walls.
    QWidget *commandBarArea() const { return m_commandBarArea; }
    // The view of the current screen.
    QWidget *content() const { return m_content; }
    BXToast *toast() const { return m_toast; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showScreen();
    QWidget *makeContent(const PanelViewModel::Screen &screen);
    void resetContent(QWidget *view, const PanelViewModel::Screen &screen);
    void dropView(const QString &key);
    void showToast();

    PanelViewModel &m_viewModel;
    Scheduler &m_scheduler;
    std::function<void()> m_requestAccess;
    PanelHeader *m_header;
    QWidget *m_commandBarArea;
    CommandBarView *m_commandBar;
    QWidget *m_contentArea;
    QWidget *m_content = nullptr;
    QHash<QString, QWidget *> m_views; // the views built so far, by viewKey()
    std::optional<PanelViewModel::Screen> m_shownScreen;
    QWidget *m_border;
    BXToast *m_toast;
};

} // namespace brevilox
