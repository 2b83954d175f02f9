#pragma once

#include <QString>

#include <exception>

namespace brevilox {

// Why a Google sign-in gave no result, as a code of the Google sign-in client's domain. The detail
// names the failure for logs and analytics; it never holds a token, a code or a secret.
class GoogleSignInError final : public std::exception {
public:
    static constexpr int kUnknown = -1;
    static constexpr int kUnconfigured = -2; // client id or endpoints missing or not safe
    static constexpr int kNetwork = -3;      // the token endpoint gave no answer (time-out included)
    static constexpr int kRefused = -4;      // the provider refused: an error redirect or token answer
    static constexpr int kCancelled = -5;    // the user (or the app) cancelled

    explicit GoogleSignInError(int code, QString detail = {}) : m_code(code), m_detail(std::move(detail)) {}

    int code() const { return m_code; }
    bool isCancellation() const { return m_code == kCancelled; }
    QString detail() const { return m_detail; }

    const char *what() const noexcept override { return "GoogleSignInError"; }

private:
    int m_code;
    QString m_detail;
};

} // namespace brevilox
