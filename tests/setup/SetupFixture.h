#pragma once

#include "setup/SetupModel.h"

#include "setup/FakeSetupSignIn.h"
#include "support/ManualScheduler.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <vector>

namespace brevilox::test {

// A set-up model on fakes and the manual clock. `signedIn` and `trusted` are what the environment
// reports now; `keychainDelay` makes the signed-in question wait on the clock like a keyring would.
struct SetupFixture {
    ManualScheduler scheduler;
    bool signedIn = false;
    bool trusted = false;
    std::chrono::milliseconds keychainDelay{0};
    int settingsOpened = 0;
    int broughtToFront = 0;
    int completed = 0;
    std::vector<SetupPage> steps;
    std::vector<SetupHandOff> handOffs;
    FakeSetupSignIn *login = nullptr;
    std::unique_ptr<SetupModel> model;

    static QCoro::Task<bool> answerSignedIn(SetupFixture *fixture)
    {
        if (fixture->keychainDelay.count() > 0) {
            co_await fixture->scheduler.sleep(fixture->keychainDelay);
        }
        co_return fixture->signedIn;
    }

    SetupEnvironment environment()
    {
        SetupEnvironment env;
        // Not a coroutine lambda: the model (and this function object) may go while the answer waits.
        env.isSignedIn = [this] { return answerSignedIn(this); };
        env.isTrusted = [this] { return trusted; };
        env.openAccessibilitySettings = [this] { ++settingsOpened; };
        env.shortcutDisplay = [] { return QStringLiteral("Ctrl+Alt+M"); };
        env.logStep = [this](SetupPage page) { steps.push_back(page); };
        return env;
    }

    // The environment then reports the facts' current values.
    SetupModel &build(SetupFacts facts, double timeScale = 1.0)
    {
        signedIn = facts.isSignedIn;
        trusted = facts.isTrusted;
        auto fake = std::make_unique<FakeSetupSignIn>();
        login = fake.get();
        SetupEnvironment env = environment();
        env.timeScale = timeScale;
        model = std::make_unique<SetupModel>(std::move(env), std::move(fake), facts, scheduler);
        QObject::connect(model.get(), &SetupModel::bringToFrontRequested, [this] { ++broughtToFront; });
        QObject::connect(model.get(), &SetupModel::completed, [this] { ++completed; });
        QObject::connect(model.get(), &SetupModel::handOffRequested,
                         [this](SetupHandOff handOff) { handOffs.push_back(handOff); });
        model->enter(model->page());
        return *model;
    }

    // Built with facts taken now from `signedIn` and `trusted`.
    SetupModel &buildNow() { return build(SetupFacts::atStart(signedIn, trusted)); }

    // Steps forward (or back) and lets a keychain wait pass.
    void forward()
    {
        model->advance();
        scheduler.advance(keychainDelay);
    }
    void backward()
    {
        model->back();
        scheduler.advance(keychainDelay);
    }
    // Walks the model to `page` by Continue, passing the permission page through a trusted check.
    void walkTo(SetupPage page)
    {
        for (int guard = 0; guard < 10 && model->page() != page; ++guard) {
            if (model->page() == SetupPage::Accessibility) {
                const bool was = trusted;
                trusted = true;
                model->checkAccess();
                scheduler.advance(std::chrono::milliseconds(600));
                trusted = was || trusted;
                forward();
            } else if (model->page() == SetupPage::Login) {
                signedIn = true;
                login->succeed();
                scheduler.advance(keychainDelay);
            } else {
                forward();
            }
        }
    }
};

} // namespace brevilox::test
