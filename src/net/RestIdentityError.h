#pragma once

#include "base/AppError.h"

namespace brevilox {

// Failures of the identity-service client. The payload is a diagnostic that never holds a token:
// the service's error code ("INVALID_IDP_RESPONSE"), an HTTP status, or the keyring's message.
class RestIdentityError final : public AppError {
public:
    enum class Kind {
        NotConfigured,    // the configuration lacks an endpoint or the API key
        NotSignedIn,      // the operation needs a signed-in user
        Rejected,         // the service refused the request; payload: its error code
        SessionExpired,   // the service refused the refresh token: the user has been signed out
        ServerError,      // an HTTP status Other than success or a readable refusal
        InvalidResponse,  // an answer that is not what the service sends (or too large)
        NetworkError,     // no HTTP answer: connection failure or time-out
        KeyringError,     // the Secret Service could not read, store or delete the refresh token
        KeyringLocked,    // the keyring is Locked: nothing was read, stored or deleted, nobody signed out
        KeyringMissing,   // the desktop has no keyring at all: nothing was read, stored or deleted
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
