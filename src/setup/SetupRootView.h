#pragma once

#include "base/Scheduler.h"
#include "setup/SetupPage.h"
#include "setup/SetupPillButton.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace brevilox {

class SetupModel;
class SetupProgressBar;
class SetupStepDots;

// The whole content of the set-up window, 560 × 500: the step dots in a strip at the top, the
// progress bar, the page of the moment, a divider and the footer (Back; Continue, Got it or Get
// started; the two sign-in buttons on the sign-in page). Return presses the primary button when
// it is enabled. A page change replaces the page and the footer at once.
//
// The keyboard focus stays with the user: when the control that had it goes (a page change) or
// is disabled (a sign-in or a check running), it moves to the page's main control instead of
// wherever Qt's focus chain would put it (the window's close button, where a second Space would
// close set-up). The focused control is always scrolled into view.
class SetupRootView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 500;

    struct Options {
        std::optional<double> frozenLoopTime; // the demonstration's still frame (renders, tests)
        int titleBarHeight = 28;
        std::function<bool()> reducesMotion;
    };

    SetupRootView(SetupModel &model, Scheduler &scheduler, Options options, QWidget *parent = nullptr);
    ~SetupRootView() override;

    QWidget *pageView() const { return m_page; }
    SetupStepDots *stepDots() const { return m_dots; }
    SetupProgressBar *progressBar() const { return m_progress; }
    SetupPillButton *backButton() const { return m_back; }
    // Continue, Got it or Get started; none on the sign-in page.
    SetupPillButton *primaryButton() const { return m_primary; }
    SetupPillButton *googleButton() const { return m_google; }
    SetupPillButton *appleButton() const { return m_apple; }
    // What Return does: presses the primary button when there is one and it takes clicks.
    void pressReturn();
    // Where the focus goes when it has to move: the primary button; on the sign-in page the first
    // sign-in button (or, while a sign-in waits, its cancel control); on the permission page the
    // button that turns access on. None when no such control takes the focus now.
    QWidget *mainControl() const;

private:
    void showPage(SetupPage page);
    void focusChanged(QWidget *old, QWidget *now);
    void restoreFocus();
    void buildFooter(SetupPage page);
    void refreshFooter();
    QWidget *makePage(SetupPage page);

    SetupModel &m_model;
    Scheduler &m_scheduler;
    Options m_options;
    SetupStepDots *m_dots;
    SetupProgressBar *m_progress;
    QVBoxLayout *m_pageArea;
    QHBoxLayout *m_footer;
    QPointer<QWidget> m_page;
    QPointer<QScrollArea> m_pageScroll; // holds m_page
    QPointer<SetupPillButton> m_back;
    QPointer<SetupPillButton> m_primary;
    QPointer<SetupPillButton> m_google;
    QPointer<SetupPillButton> m_apple;
    bool m_restoreQueued = false;
};

} // namespace brevilox
