#pragma once

#include "base/AppError.h"

namespace brevilox {

// A sign-in that the provider answered without what we need. No text for the user: the sign-in
// view shows its one general error.
class LoginError final : public AppError {
public:
    enum class Kind { MissingToken }; // the Google result carries no ID token

    static LoginError missingToken() { return LoginError(Kind::MissingToken); }

    Kind kind() const { return m_kind; }
    QString description() const override { return QStringLiteral("The sign-in result carries no ID token."); }
    QString domain() const override { return QStringLiteral("LoginError"); }
    int code() const override { return static_cast<int>(m_kind); }

private:
    explicit LoginError(Kind kind) : m_kind(kind) {}
    Kind m_kind;
};

} // namespace brevilox
