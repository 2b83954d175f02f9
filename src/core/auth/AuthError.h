/*
 * Declares a closed set of authentication failures made through static factories, each carrying a
 * Kind and, for two kinds, a text payload, all reported through the AppError interface.
 */
#pragma once

#include "base/AppError.h"

namespace brevilox {

// Failures of the backend session and style clients.
class AuthError final : public AppError {
public:
    // code() reports the enumerator's position, NetworkError 0 through LogoutFailed 4, so
    // reordering or inserting kinds changes the error codes that analytics sends.
    enum class Kind { NetworkError, DeviceTokenError, NotAuthenticated, InvalidResponse, LogoutFailed };

    static AuthError networkError(const std::exception &underlying);
    static AuthError deviceTokenError(QString message);
    static AuthError notAuthenticated() { return AuthError(Kind::NotAuthenticated); }
    static AuthError invalidResponse() { return AuthError(Kind::InvalidResponse); }
    static AuthError logoutFailed() { return AuthError(Kind::LogoutFailed); }

    Kind kind() const { return m_kind; }
    // The payload: the underlying error's description, or the device-token message.
    QString payload() const { return m_payload; }

    QString description() const override;
    QString domain() const override { return QStringLiteral("AuthError"); }
    int code() const override { return static_cast<int>(m_kind); }

private:
    // Private, so every AuthError comes from a factory; the payload stays empty for the three
    // fixed-text kinds.
    explicit AuthError(Kind kind, QString payload = {}) : m_kind(kind), m_payload(std::move(payload)) {}

    Kind m_kind;
    QString m_payload;
};

} // namespace brevilox
