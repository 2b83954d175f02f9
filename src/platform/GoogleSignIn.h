#pragma once

#include "platform/GoogleSignInResult.h"
#include "platform/SignInPageEvents.h"

#include <QCoro/QCoroTask>

namespace brevilox {

// One Google sign-in attempt: the user signs in in the browser and the grant comes back as
// tokens. An object serves one attempt: signIn() is called once. Used on the UI thread.
class GoogleSignIn {
public:
    virtual ~GoogleSignIn() = default;

    // Runs the attempt. Throws GoogleSignInError; a cancelled attempt (by the user in the
    // browser, or through cancel()) has the code GoogleSignInError::kCancelled.
    virtual QCoro::Task<GoogleSignInResult> signIn() = 0;

    // Where the attempt reports its page and a browser that did not show it; set before it starts.
    virtual void setPageEvents(SignInPageEvents events) = 0;

    // Says how the whole sign-in ended here, once the steps after this attempt (the identity
    // service, the backend session) are done: the browser's page says "Signed in" only when
    // `signedIn`, else it tells the user to return to the app. An attempt destroyed without this
    // call counts as not signed in. Only the first call counts.
    virtual void finish(bool signedIn) = 0;

    // Ends a running signIn() as cancelled and closes what it listens on; nothing else happens for
    // this attempt afterwards. Does nothing when no signIn() is running.
    virtual void cancel() = 0;
};

} // namespace brevilox
