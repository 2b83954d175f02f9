#pragma once

#include "fakes/PendingOutcome.h"
#include "platform/WebSignIn.h"
#include "platform/WebSignInError.h"

#include <QList>

#include <functional>
#include <memory>

namespace brevilox::test {

// Web sign-in attempts whose outcome the test decides. Each attempt the factory makes is recorded
// in `attempts` (also after its owner dropped it); start() waits until the test settles
// `outcome`, and cancel() settles it as WebSignInError::cancelled(), as the real one does.
class FakeWebSignIn final : public WebSignIn {
public:
    struct Attempt {
        bool started = false;
        QString state;
        QString hashedNonce;
        int cancels = 0;
        bool destroyed = false;
        PendingOutcome<WebSignInResult> outcome;
        SignInPageEvents events; // what the owner listens on: a test plays the page's events with it
    };

    explicit FakeWebSignIn(std::shared_ptr<Attempt> attempt) : m_attempt(std::move(attempt)) {}
    ~FakeWebSignIn() override { m_attempt->destroyed = true; }

    QCoro::Task<WebSignInResult> start(QString state, QString hashedNonce) override
    {
        const std::shared_ptr<Attempt> attempt = m_attempt;
        attempt->started = true;
        attempt->state = state;
        attempt->hashedNonce = hashedNonce;
        WebSignInResult result = co_await attempt->outcome;
        co_return result;
    }
    void setPageEvents(SignInPageEvents events) override { m_attempt->events = std::move(events); }
    void cancel() override
    {
        ++m_attempt->cancels;
        m_attempt->outcome.fail(std::make_exception_ptr(WebSignInError::cancelled()));
    }

    // The view model's factory; every attempt it makes lands in `attempts`.
    static std::function<std::unique_ptr<WebSignIn>()> factory(QList<std::shared_ptr<Attempt>> &attempts)
    {
        return [&attempts] {
            attempts.append(std::make_shared<Attempt>());
            return std::make_unique<FakeWebSignIn>(attempts.last());
        };
    }

private:
    std::shared_ptr<Attempt> m_attempt;
};

} // namespace brevilox::test
