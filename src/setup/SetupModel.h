#pragma once

#include "base/Scheduler.h"
#include "setup/SetupAccessCheck.h"
#include "setup/SetupEnvironment.h"
#include "setup/SetupPage.h"
#include "setup/SetupSignIn.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace brevilox {

// The window-free logic of the set-up walkthrough: the page shown, the permission page's check and
// its timers, and the forward and backward steps. Its views observe `page` and `check`.
//
// A step reads whether someone is signed in, which may wait on the keychain, so `advance()` and
// `back()` are tasks. A step decides whether it may move before that wait, looks at the model again
// after it, and a step asked for while another one waits is dropped: two steps never interleave
// (a double click on Continue moves one page). Every timer runs on the Scheduler and exists only
// while the permission page is shown.
class SetupModel final : public QObject {
    Q_OBJECT
public:
    SetupModel(SetupEnvironment env, std::unique_ptr<SetupSignIn> login, SetupFacts facts, Scheduler &scheduler,
               QObject *parent = nullptr);
    ~SetupModel() override;

    SetupPage page() const { return m_page; }
    const SetupAccessCheck &check() const { return m_check; }
    SetupSignIn &login() const { return *m_login; }
    const SetupEnvironment &env() const { return m_env; }
    const SetupFacts &facts() const { return m_facts; }

    // Installed by the window's owner: the window the sign-in buttons sit in.
    std::function<QWidget *()> presentingWindow = [] { return static_cast<QWidget *>(nullptr); };

    // False only on the permission page until its check has passed.
    bool canAdvance() const;
    // False on the welcome page and while a sign-in runs.
    bool canGoBack() const;
    bool isStepping() const { return m_stepping; }

    // Continue, Got it, a successful sign-in and the advance timer.
    QCoro::Task<> advance();
    // Back. Does not look at canGoBack(): the button does.
    QCoro::Task<> back();
    // The login's succeeded(): moves on from the sign-in page.
    void loginSucceeded();
    // The last page's buttons: emits handOffRequested.
    void handOff(SetupHandOff handOff);
    // The permission page's Check button.
    void checkAccess();

    void enter(SetupPage page);
    void leave(SetupPage page);
    void startPolling();
    void pollTick();
    void checkTimerFired();
    void advanceTimerFired();
    void apply(const SetupAccessCheck::Decisions &decisions);
    void cancelTimers();
    // The window closes: every timer stops, and a step still waiting does nothing when it resumes.
    void close();

    bool isPolling() const { return m_pollTimer != 0; }
    bool hasCheckTimer() const { return m_checkTimer != 0; }
    bool hasAdvanceTimer() const { return m_advanceTimer != 0; }

    // max(0, seconds × timeScale); a product that is not a finite number counts as no delay, and a
    // huge one is held at the largest delay the clock can carry.
    static Scheduler::Duration scaledDelay(double seconds, double timeScale);

signals:
    void pageChanged(SetupPage page);
    void checkChanged();
    // The permission check passed: the window comes to the front again.
    void bringToFrontRequested();
    // The walkthrough reached its last page.
    void completed();
    // Leave the set-up for the command panel or the settings window.
    void handOffRequested(SetupHandOff handOff);

private:
    enum class Direction { Forward, Backward };
    QCoro::Task<> step(Direction direction);
    QCoro::Task<bool> readSignedIn();
    void moveTo(SetupPage page);
    void setCheck(const SetupAccessCheck &check);
    void cancelTimer(Scheduler::TimerId &id);

    SetupEnvironment m_env;
    std::unique_ptr<SetupSignIn> m_login;
    Scheduler &m_scheduler;
    SetupPage m_page = SetupPage::Welcome;
    SetupAccessCheck m_check;
    SetupFacts m_facts;
    Scheduler::TimerId m_pollTimer = 0;
    Scheduler::TimerId m_checkTimer = 0;
    Scheduler::TimerId m_advanceTimer = 0;
    bool m_stepping = false;
    bool m_closed = false;
};

} // namespace brevilox
