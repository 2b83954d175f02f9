#pragma once

#include "base/AppError.h"

namespace brevilox {

// Failures of the identity-service client. The payload is a diagnostic that never holds a token:
// the service's error code ("INVALID_IDP_RESPONSE"), an HTTP status, or the keyring's message.
class RestIdentityError final : public AppError {
public:
    enum class Kind {
        notConfigured,    // the configuration lacks an endpoint or the API key
        notSignedIn,      // the operation needs a signed-in user
        rejected,         // the service refused the request; payload: its error code
        sessionExpired,   // the service refused the refresh token: the user has been signed out
        serverError,      // an HTTP status other than success or a readable refusal
        invalidResponse,  // an answer that is not what the service sends (or too large)
        networkError,     // no HTTP answer: connection failure or time-out
        keyringError,     // the Secret Service could not read, store or delete the refresh token
        keyringLocked,    // the keyring is locked: nothing was read, stored or deleted, nobody signed out
    };

    RestIdentityError(Kind kind, QString payload = {}) : m_kind(kind), m_payload(std::move(payload)) {}

    Kind kind() const { return m_kind; }
    QString payload() const { return m_payload; }

    QString description() const override;
    QString domain() const override { return QStringLiteral("RestIdentityError"); }
    int code() const override { return static_cast<int>(m_kind); }

private:
    Kind m_kind;
    QString m_payload;
};

} // namespace brevilox
