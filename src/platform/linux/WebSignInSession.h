#pragma once

#include "base/AppConfig.h"
#include "core/auth/AuthCallbackRouter.h"
#include "platform/WebSignIn.h"
#include "platform/Workspace.h"
#include "base/OneShot.h"

#include <QPointer>

#include <memory>

namespace brevilox {

// The web sign-in in the system browser: start() opens the provider's authorisation page with the
// desktop's handler and waits for the "brevilox-auth:" callback, which the desktop hands to a
// second launch of the app and the single-instance channel hands to `router`. The attempt is
// registered under its state, so only the callback carrying that state reaches it; it accepts one.
// There is no time limit here: the owner cancels (its cancel control, its time-out, its end).
class WebSignInSession final : public WebSignIn {
public:
    WebSignInSession(AppConfig config, Workspace &workspace, AuthCallbackRouter &router);
    // Ends a waiting start() as cancelled.
    ~WebSignInSession() override;

    // Throws WebSignInError::malformedCallback, without opening anything, when the addresses are
    // not configured or not safe, when the state is empty or already waiting, or when this object
    // was started before. When the desktop cannot open the page (or reports afterwards that no
    // browser showed it), the page events say so and the attempt keeps waiting: the user may open
    // the page by hand.
    QCoro::Task<WebSignInResult> start(QString state, QString hashedNonce) override;
    void setPageEvents(SignInPageEvents events) override { m_events = std::move(events); }
    void cancel() override;

private:
    AppConfig m_config;
    Workspace &m_workspace;
    QPointer<AuthCallbackRouter> m_router;
    bool m_started = false;
    std::shared_ptr<OneShot<QUrl>> m_callback;
    SignInPageEvents m_events;
};

} // namespace brevilox
