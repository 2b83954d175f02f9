#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brevilox::dev {

// The stand-in server's tokens: unsigned JWT-shaped texts (header.claims.marker, base64url), so
// that clients which read the claims of a provider's ID token can read ours. Nothing here is
// secure; the server exists for tests and development on one machine.
class DevTokens {
public:
    static QString make(const QJsonObject &claims);
    // The claims of a token this server made for `issuer`, or absent.
    static std::optional<QJsonObject> read(const QString &token, const QString &issuer);

    static QString sha256Hex(const QString &text);
    // The PKCE S256 challenge of a code verifier: base64url of its SHA-256, without padding.
    static QString s256Challenge(const QString &verifier);
    static QString randomCode();
};

} // namespace brevilox::dev
