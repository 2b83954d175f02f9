/*
 * Turns each identity-error kind into a sentence for the user, adding the payload in parentheses
 * only for the kinds whose message has room for it (refusal code, HTTP status, network or keyring
 * message).
 */
#include "net/RestIdentityError.h"

namespace brevilox {

QString RestIdentityError::description() const
{
    // An empty payload adds nothing, so Rejected with payload "INVALID_IDP_RESPONSE" reads "The
    // identity service refused the request (INVALID_IDP_RESPONSE)." and Rejected without one reads
    // "The identity service refused the request."
    const QString detail = m_payload.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(m_payload);
    switch (m_kind) {
    case Kind::NotConfigured:
        return QStringLiteral("Sign-in is not available: the identity service is not configured.");
    case Kind::NotSignedIn:
        return QStringLiteral("Nobody is signed in.");
    case Kind::Rejected:
        return QStringLiteral("The identity service refused the request") + detail + QLatin1Char('.');
    case Kind::SessionExpired:
        return QStringLiteral("The sign-in has expired; please sign in again") + detail + QLatin1Char('.');
    case Kind::ServerError:
        return QStringLiteral("The identity service answered with an error") + detail + QLatin1Char('.');
    case Kind::InvalidResponse:
        return QStringLiteral("The identity service sent an answer that cannot be used.");
    case Kind::NetworkError:
        return QStringLiteral("The identity service could not be reached") + detail + QLatin1Char('.');
    case Kind::KeyringError:
        return QStringLiteral("The sign-in could not be kept in the keyring") + detail + QLatin1Char('.');
    case Kind::KeyringLocked:
        return QStringLiteral("The keyring is locked; unlock it and try again.");
    case Kind::KeyringMissing:
        return QStringLiteral("No keyring was found to keep the sign-in in.");
    }
    // Reached only when m_kind holds a value outside the enumerators, since every named kind
    // returns inside the switch.
    return QStringLiteral("An unknown identity error occurred.");
}

} // namespace brevilox
