#pragma once

#include "base/AppError.h"

#include <exception>
#include <optional>

namespace brevilox {

// The secret store could not answer a question about the session token. Distinct from "there is
// no token": a locked keyring must never send the user to sign in again or count as signed out.
// The description is the user-facing text, in the app's language.
class KeychainError final : public AppError {
public:
    // missing: the desktop has no keyring (Secret Service) at all.
    enum class Kind { Locked, Failed, Missing };

    explicit KeychainError(Kind kind, int status = 0) : m_kind(kind), m_status(status) {}

    // The keyring failure behind `error`, when it is one: this error itself, or the identity
    // client's refresh token that a locked or missing keyring could not read, keep or delete.
    // Those are the failures the user can mend, so they are named rather than dropped.
    static std::optional<KeychainError> behind(std::exception_ptr error);

    Kind kind() const { return m_kind; }
    // The secret store's own status number, for diagnostics.
    int status() const { return m_status; }

    QString description() const override;
    QString domain() const override { return QStringLiteral("KeychainError"); }
    int code() const override { return static_cast<int>(m_kind); }

private:
    Kind m_kind;
    int m_status;
};

} // namespace brevilox
