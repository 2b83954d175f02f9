#pragma once

#include "platform/WebSignInResult.h"
#include "platform/SignInPageEvents.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace brevilox {

// One web sign-in attempt with the account provider's authorisation page: it shows the page to the
// user and waits for the provider's answer. An object serves one attempt: start() is called once.
// Used on the UI thread.
class WebSignIn {
public:
    virtual ~WebSignIn() = default;

    // Runs the attempt with `state` (echoed back by the provider) and `hashedNonce` (the
    // lower-case hexadecimal SHA-256 of the caller's raw nonce). Throws WebSignInError; a
    // cancelled attempt throws WebSignInError::cancelled().
    virtual QCoro::Task<WebSignInResult> start(QString state, QString hashedNonce) = 0;

    // Where the attempt reports its page and a browser that did not show it; set before it starts.
    virtual void setPageEvents(SignInPageEvents events) = 0;

    // Ends a running start() as cancelled and stops listening for the answer; nothing else
    // happens for this attempt afterwards. Does nothing when no start() is waiting.
    virtual void cancel() = 0;
};

} // namespace brevilox
