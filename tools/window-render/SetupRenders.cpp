// The set-up window's pages, each in a still frame, the permission page's check in its phases and
// the sign-in page busy and failed. The pages are reached through the flow itself, on a clock that
// only moves when a scene says so.
#include "WindowRenders.h"

#include "setup/SetupModel.h"
#include "setup/SetupRootView.h"
#include "setup/SetupSignIn.h"
#include "setup/SetupWindow.h"

#include <map>
#include <memory>

namespace brevilox::render {

namespace {

// Timers fire only when the scene flushes them (single shots; a repeating timer never fires).
class StillScheduler final : public Scheduler {
public:
    // Time never moves, so anything that reads the clock sees the same instant for the whole
    // scene.
    Duration now() const override { return Duration(0); }
    // Ids count up from 1 and each callback is stored under its id. Nothing fires until flush is
    // called.
    TimerId singleShot(Duration, std::function<void()> callback) override
    {
        m_pending[++m_next] = std::move(callback);
        return m_next;
    }
    // A fresh id is handed out but no callback is kept, so a repeating timer never fires.
    // Cancelling it erases nothing.
    TimerId repeating(Duration, std::function<void()>) override { return ++m_next; }
    void cancel(TimerId id) override { m_pending.erase(id); }
    // Runs pending callbacks in id order until none are left, including any that a callback
    // schedules (they get larger ids). Each one is moved out and erased before it runs, so a
    // callback may cancel or schedule timers safely. A callback that always reschedules itself
    // would keep this loop going forever.
    void flush()
    {
        while (!m_pending.empty()) {
            auto callback = std::move(m_pending.begin()->second);
            m_pending.erase(m_pending.begin());
            callback();
        }
    }

private:
    TimerId m_next = 0;
    std::map<TimerId, std::function<void()>> m_pending;
};

// Sign-in state is set directly by the scene. The `google` flag drives both the Google spinner and
// the page address, the Apple flow is never busy, and the sign-in calls do nothing.
class StillSignIn final : public SetupSignIn {
public:
    bool isGoogleLoading() const override { return google; }
    bool isAppleLoading() const override { return false; }
    QString errorMessage() const override { return error; }
    QUrl pageAddress() const override { return google ? QUrl(QStringLiteral("https://accounts.example.com/")) : QUrl(); }
    void signInWithGoogle(QWidget *) override {}
    void signInWithApple(QWidget *) override {}
    void cancel() override {}
    // Emitting stateChanged lets whatever listens to it read the new busy flag and message again.
    void set(bool busy, const QString &message)
    {
        google = busy;
        error = message;
        emit stateChanged();
    }

    bool google = false;
    QString error;
};

// Members are destroyed in reverse order, and the model and window are given `scheduler`, so
// `scheduler` has to stay declared before them. `login` points at the sign-in object that the
// model owns.
struct Walkthrough {
    StillScheduler scheduler;
    bool signedIn = false;
    bool trusted = false;
    StillSignIn *login = nullptr;
    std::unique_ptr<SetupModel> model;
    std::unique_ptr<SetupWindow> window;

    Walkthrough()
    {
        SetupEnvironment env;
        // The environment's lambdas read `signedIn` and `trusted` each time they are called, so
        // walkTo can change what the model sees by flipping these flags.
        env.isSignedIn = [this]() -> QCoro::Task<bool> { co_return signedIn; };
        env.isTrusted = [this] { return trusted; };
        env.shortcutDisplay = [] { return QStringLiteral("Ctrl+Alt+M"); };
        auto signIn = std::make_unique<StillSignIn>();
        // The raw pointer is taken before the unique_ptr is moved into the model, because after
        // the move only the model holds the object.
        login = signIn.get();
        model = std::make_unique<SetupModel>(std::move(env), std::move(signIn), SetupFacts::atStart(false, false),
                                             scheduler);
        SetupRootView::Options options;
        options.frozenLoopTime = 2.8;
        window = std::make_unique<SetupWindow>(new SetupRootView(*model, scheduler, options));
        // Enters the page the model starts on, so the window shows the first page before any
        // walking begins.
        model->enter(model->page());
    }

    // Continue until `page`; the sign-in and the permission are granted on the way.
    void walkTo(SetupPage page)
    {
        // The guard stops after ten steps even if `page` was never reached, and the window is then
        // shot wherever it stopped.
        for (int guard = 0; guard < 10 && model->page() != page; ++guard) {
            // The flag is flipped before loginSucceeded so that isSignedIn already answers true if
            // the model asks.
            if (model->page() == SetupPage::Login) {
                signedIn = true;
                model->loginSucceeded();
            } else if (model->page() == SetupPage::Accessibility) {
                trusted = true;
                // The poll finds access granted, and the flush then fires whatever single shots it
                // scheduled, letting the flow move on past this page.
                model->pollTick();
                scheduler.flush();
            } else {
                model->advance();
            }
        }
    }
};

const bool registered = add(QStringLiteral("setup"), [](const Shoot &shoot) {
    bool ok = true;
    const std::pair<SetupPage, const char *> pages[] = {
        {SetupPage::Welcome, "setup-1-welcome"},           {SetupPage::Login, "setup-2-login"},
        {SetupPage::LoggedIn, "setup-3-logged-in"},        {SetupPage::Accessibility, "setup-4-access-idle"},
        {SetupPage::AccessGranted, "setup-5-access-granted"}, {SetupPage::TutorialMenuBar, "setup-6-tutorial-tray"},
        {SetupPage::TutorialHighlight, "setup-7-tutorial-highlight"}, {SetupPage::AllSet, "setup-8-all-set"},
    };
    // A new Walkthrough for each page, so every shot starts from Welcome and no state carries over
    // from the page before.
    for (const auto &[page, name] : pages) {
        Walkthrough walk;
        walk.walkTo(page);
        ok = shoot(*walk.window, QString::fromLatin1(name)) && ok;
    }
    {
        Walkthrough walk;
        walk.walkTo(SetupPage::Login);
        // Both shots use one window: first the Google flow is busy with no message, then it is
        // idle with the error text.
        walk.login->set(true, {});
        ok = shoot(*walk.window, QStringLiteral("setup-2-login-busy")) && ok;
        walk.login->set(false, QStringLiteral("Sign-in failed. Please try again."));
        ok = shoot(*walk.window, QStringLiteral("setup-2-login-error")) && ok;
    }
    {
        Walkthrough walk;
        walk.walkTo(SetupPage::Accessibility);
        // `trusted` is still false here, so the check that follows finds no access.
        walk.model->checkAccess();
        ok = shoot(*walk.window, QStringLiteral("setup-4-access-checking")) && ok;
        walk.scheduler.flush(); // not trusted: back to idle with the note
        ok = shoot(*walk.window, QStringLiteral("setup-4-access-not-yet")) && ok;
        walk.trusted = true;
        walk.model->pollTick(); // checked; the advance pause is left pending
        ok = shoot(*walk.window, QStringLiteral("setup-4-access-checked")) && ok;
    }
    return ok;
});

} // namespace

} // namespace brevilox::render
