#pragma once

#include "base/AppConfig.h"
#include "platform/WebSignInError.h"
#include "platform/WebSignInResult.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace brevilox {

// The two addresses of the web sign-in: the provider's authorisation page we send the user to, and
// the "brevilox-auth:" callback the backend redirects the browser to once the provider answered.
class WebSignInUrls {
public:
    static inline const QString kCallbackScheme = QStringLiteral("brevilox-auth");
    static inline const QString kClientId = QStringLiteral("com.brevilox.app.signin");
    static inline const QString kAuthorizePath = QStringLiteral("/auth/authorize");
    static inline const QString kRedirectPath = QStringLiteral("/appleWebCallback");
    static inline const QString kCancelCode = QStringLiteral("user_cancelled_authorize");

    // The authorisation address with exactly the seven query items "client_id", "redirect_uri",
    // "response_type", "response_mode", "scope", "state", "nonce", in that order. Absent when
    // the authorisation base or the backend base is missing or not safe (https, or http to this
    // machine only).
    static std::optional<QUrl> authorizeURL(const AppConfig &config, const QString &state, const QString &hashedNonce);

    // Turns a callback address into a result, or into the error of the first check it fails:
    // scheme, query, state (exact), provider error, identity token; a "user" value that does not
    // decode gives a result without name and e-mail.
    static std::variant<WebSignInResult, WebSignInError> parseCallback(const QUrl &callback, const QString &expectedState);
};

} // namespace brevilox
