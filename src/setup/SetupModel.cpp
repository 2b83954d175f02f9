/*
 * Drives the set-up walkthrough. step() is the single path for both directions: it reads the
 * sign-in state, which may await the keychain, then asks SetupFlow for the next or previous page,
 * and moveTo() runs leave(), the page change and enter() in that order. The permission check is
 * held as a value: each event copies m_check, feeds the event to the copy, stores it through
 * setCheck so checkChanged fires, and apply() turns the returned decisions into Scheduler timers,
 * signals or another advance. Scheduler callbacks capture a QPointer, so a callback after
 * destruction does nothing.
 */
#include "setup/SetupModel.h"

#include "base/LogCategories.h"
#include "setup/SetupFlow.h"

#include <QPointer>

#include <cmath>
#include <limits>

namespace brevilox {

SetupModel::SetupModel(SetupEnvironment env, std::unique_ptr<SetupSignIn> login, SetupFacts facts,
                       Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_env(std::move(env)), m_login(std::move(login)), m_scheduler(scheduler), m_facts(facts)
{
    // A sign-in that succeeds moves the walkthrough on only through loginSucceeded(), which acts
    // only on the Login page.
    connect(m_login.get(), &SetupSignIn::succeeded, this, &SetupModel::loginSucceeded);
}

SetupModel::~SetupModel()
{
    cancelTimers();
}

bool SetupModel::canAdvance() const
{
    // Only the Accessibility page ever blocks a forward step; every other page can always advance.
    return !(m_page == SetupPage::Accessibility && m_check.phase != SetupAccessCheck::Phase::Checked);
}

bool SetupModel::canGoBack() const
{
    return m_page != SetupPage::Welcome && !m_login->isLoading();
}

QCoro::Task<> SetupModel::advance()
{
    return step(Direction::Forward);
}

QCoro::Task<> SetupModel::back()
{
    return step(Direction::Backward);
}

QCoro::Task<bool> SetupModel::readSignedIn()
{
    // With no isSignedIn callback installed, the step counts as not signed in instead of awaiting
    // anything.
    if (!m_env.isSignedIn) {
        co_return false;
    }
    try {
        const bool signedIn = co_await m_env.isSignedIn();
        co_return signedIn;
    } catch (...) {
        // A keychain that cannot be read counts as no session.
        co_return false;
    }
}

QCoro::Task<> SetupModel::step(Direction direction)
{
    // A second step asked for while one awaits returns here; with a double click on Continue, the
    // second call is dropped and one page is moved.
    if (m_closed || m_stepping || (direction == Direction::Forward && !canAdvance())) {
        co_return;
    }
    m_stepping = true;
    const SetupPage from = m_page;
    // The coroutine may resume after the model has been destroyed, so the QPointer is checked
    // before any member is touched.
    const QPointer<SetupModel> self(this);
    const bool signedIn = co_await readSignedIn();
    if (!self) {
        co_return;
    }
    m_stepping = false;
    // The window may have closed, or the check been reset, while the keychain answered.
    if (m_closed || m_page != from || (direction == Direction::Forward && !canAdvance())) {
        co_return;
    }
    // The facts are written only after the re-check has passed, so a step that was abandoned
    // leaves them as they were.
    m_facts.isSignedIn = signedIn;
    // A missing isTrusted callback counts as not trusted.
    m_facts.isTrusted = m_env.isTrusted ? m_env.isTrusted() : false;

    if (direction == Direction::Forward) {
        if (m_page == SetupPage::Accessibility && !m_facts.isTrusted) {
            // The trust was lost after the check passed: start the page over.
            cancelTimers();
            setCheck(SetupAccessCheck());
            startPolling();
            co_return;
        }
        // When SetupFlow returns no page, the model stays where it is.
        if (const auto next = SetupFlow::next(m_page, m_facts)) {
            moveTo(*next);
        }
    } else if (const auto previous = SetupFlow::previous(m_page, m_facts)) {
        moveTo(*previous);
    }
}

void SetupModel::moveTo(SetupPage page)
{
    // leave() runs before m_page changes so that it sees the old page; pageChanged goes out before
    // enter() can emit completed or start polling.
    leave(m_page);
    m_page = page;
    emit pageChanged(page);
    enter(page);
}

void SetupModel::loginSucceeded()
{
    if (m_page == SetupPage::Login) {
        advance();
    }
}

void SetupModel::handOff(SetupHandOff handOff)
{
    emit handOffRequested(handOff);
}

void SetupModel::checkAccess()
{
    // The check is copied, changed and stored back through setCheck before its decisions are
    // applied.
    SetupAccessCheck check = m_check;
    const auto decisions = check.requestCheck();
    setCheck(check);
    apply(decisions);
}

void SetupModel::enter(SetupPage page)
{
    qCDebug(lcSetup) << "Set-up step" << setupStepName(page);
    if (m_env.logStep) {
        m_env.logStep(page);
    }
    if (page == SetupPage::AllSet) {
        emit completed();
    } else if (page == SetupPage::Accessibility) {
        startPolling();
    }
}

void SetupModel::leave(SetupPage page)
{
    if (page == SetupPage::Accessibility) {
        cancelTimers();
        // Leaving the permission page resets the check, so returning to it starts from the initial
        // state.
        setCheck(SetupAccessCheck());
    }
}

void SetupModel::startPolling()
{
    // An existing poll timer is cancelled first, so a restart never leaves two repeating timers.
    cancelTimer(m_pollTimer);
    if (m_closed) {
        return;
    }
    const QPointer<SetupModel> self(this);
    // The poll interval ignores timeScale. A non-positive or non-finite interval becomes 0 in
    // scaledDelay, and the max lifts it to 1 ms.
    const auto interval = scaledDelay(m_env.pollInterval, 1.0);
    m_pollTimer = m_scheduler.repeating(std::max(interval, Scheduler::Duration(1)), [self] {
        if (self) {
            self->pollTick();
        }
    });
}

void SetupModel::pollTick()
{
    // A poll tick that arrives after the page was left changes nothing.
    if (m_page != SetupPage::Accessibility) {
        return;
    }
    SetupAccessCheck check = m_check;
    const auto decisions = check.pollTick(m_env.isTrusted && m_env.isTrusted());
    setCheck(check);
    apply(decisions);
}

void SetupModel::checkTimerFired()
{
    // The one-shot has already fired, so its id is cleared and a later cancelTimer does not cancel
    // it again.
    m_checkTimer = 0;
    SetupAccessCheck check = m_check;
    const auto decisions = check.checkTimerFired(m_env.isTrusted && m_env.isTrusted());
    setCheck(check);
    apply(decisions);
}

void SetupModel::advanceTimerFired()
{
    m_advanceTimer = 0;
    // Unlike the other events, this result is applied without setCheck, so no checkChanged is
    // emitted here.
    apply(m_check.advanceTimerFired());
}

void SetupModel::apply(const SetupAccessCheck::Decisions &decisions)
{
    using Kind = SetupAccessCheck::Decision::Kind;
    const QPointer<SetupModel> self(this);
    for (const auto &decision : decisions) {
        // A decision can emit a signal or start a step whose handlers close or destroy the model,
        // so this is checked again before each decision.
        if (!self || m_closed) {
            return;
        }
        switch (decision.kind) {
        case Kind::StartCheckTimer:
            cancelTimer(m_checkTimer);
            m_checkTimer = m_scheduler.singleShot(scaledDelay(decision.seconds, m_env.timeScale), [self] {
                if (self) {
                    self->checkTimerFired();
                }
            });
            break;
        case Kind::StartAdvanceTimer:
            // Once an advance is scheduled, polling stops.
            cancelTimer(m_pollTimer);
            cancelTimer(m_advanceTimer);
            m_advanceTimer = m_scheduler.singleShot(scaledDelay(decision.seconds, m_env.timeScale), [self] {
                if (self) {
                    self->advanceTimerFired();
                }
            });
            break;
        case Kind::BringWindowToFront:
            emit bringToFrontRequested();
            break;
        case Kind::Advance:
            // The advance goes through step(), so canAdvance() and the one-step-at-a-time rule
            // still apply.
            advance();
            break;
        }
    }
}

void SetupModel::cancelTimers()
{
    cancelTimer(m_pollTimer);
    cancelTimer(m_checkTimer);
    cancelTimer(m_advanceTimer);
}

void SetupModel::close()
{
    // The flag is set first, so a step resuming later sees it and returns without moving.
    m_closed = true;
    cancelTimers();
}

void SetupModel::cancelTimer(Scheduler::TimerId &id)
{
    // An id of 0 means no timer, so cancelling twice is harmless.
    if (id != 0) {
        m_scheduler.cancel(id);
        id = 0;
    }
}

void SetupModel::setCheck(const SetupAccessCheck &check)
{
    // Observers see every transition, also one that leaves the value as it was.
    m_check = check;
    emit checkChanged();
}

Scheduler::Duration SetupModel::scaledDelay(double seconds, double timeScale)
{
    const double product = seconds * timeScale;
    // For example, 1.5 s × 2.0 gives 3.0, which becomes 3000 ms; -1 or NaN gives 0.
    if (!std::isfinite(product) || product <= 0) {
        return Scheduler::Duration(0);
    }
    const double milliseconds = std::round(product * 1000.0);
    // Qt's timers count milliseconds in an int.
    constexpr auto kLongest = Scheduler::Duration::rep(std::numeric_limits<int>::max());
    // For example, 3,000,000 s gives 3e9 ms, which is more than 2147483647 and is held at that
    // limit.
    if (milliseconds >= double(kLongest)) {
        return Scheduler::Duration(kLongest);
    }
    return Scheduler::Duration(Scheduler::Duration::rep(milliseconds));
}

} // namespace brevilox
