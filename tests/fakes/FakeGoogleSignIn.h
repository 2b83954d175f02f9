#pragma once

#include "fakes/PendingOutcome.h"
#include "platform/GoogleSignIn.h"
#include "platform/GoogleSignInError.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace brevilox::test {

// Google sign-in attempts whose outcome the test decides, recorded as for FakeWebSignIn; cancel()
// settles the attempt with the cancel code, as the real one does.
class FakeGoogleSignIn final : public GoogleSignIn {
public:
    struct Attempt {
        bool started = false;
        int cancels = 0;
        bool destroyed = false;
        std::optional<bool> finished; // what finish() was told first
        PendingOutcome<GoogleSignInResult> outcome;
        SignInPageEvents events; // what the owner listens on: a test plays the page's events with it
    };

    explicit FakeGoogleSignIn(std::shared_ptr<Attempt> attempt) : m_attempt(std::move(attempt)) {}
    ~FakeGoogleSignIn() override { m_attempt->destroyed = true; }

    QCoro::Task<GoogleSignInResult> signIn() override
    {
        const std::shared_ptr<Attempt> attempt = m_attempt;
        attempt->started = true;
        GoogleSignInResult result = co_await attempt->outcome;
        co_return result;
    }
    void setPageEvents(SignInPageEvents events) override { m_attempt->events = std::move(events); }
    void finish(bool signedIn) override
    {
        if (!m_attempt->finished) {
            m_attempt->finished = signedIn;
        }
    }
    void cancel() override
    {
        ++m_attempt->cancels;
        m_attempt->outcome.fail(std::make_exception_ptr(GoogleSignInError(GoogleSignInError::kCancelled)));
    }

    static std::function<std::unique_ptr<GoogleSignIn>()> factory(QList<std::shared_ptr<Attempt>> &attempts)
    {
        return [&attempts] {
            attempts.append(std::make_shared<Attempt>());
            return std::make_unique<FakeGoogleSignIn>(attempts.last());
        };
    }

private:
    std::shared_ptr<Attempt> m_attempt;
};

} // namespace brevilox::test
