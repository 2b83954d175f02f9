/*
 * Checks that AuthError and NetworkError factories give fixed English descriptions, and the
 * identity fields analytics reads from them. A wrapped error's text is appended after a fixed
 * prefix, which EmptyError shows by adding nothing after "Network error: ".
 */
#include "core/auth/AuthError.h"
#include "core/backend/NetworkError.h"
#include "base/TransportError.h"

#include <gtest/gtest.h>

using namespace brevilox;

namespace {
// An exception whose what() is empty, used to show the wrapped text is appended as is.
struct EmptyError : std::exception {
    const char *what() const noexcept override { return ""; }
};
} // namespace

TEST(ErrorDescriptions, AreTheFixedEnglishTexts)
{
    const std::pair<QString, QString> cases[] = {
        {AuthError::networkError(TransportError(TransportError::Kind::TimedOut)).description(),
         "Network error: The request timed out."},
        {AuthError::networkError(EmptyError()).description(), "Network error: "},
        {AuthError::deviceTokenError("no token").description(), "Authentication token error: no token"},
        {AuthError::notAuthenticated().description(), "User is not authenticated. Please sign in again."},
        {AuthError::invalidResponse().description(), "Invalid response from server"},
        {AuthError::logoutFailed().description(), "Failed to logout. Please try again."},
        {NetworkError::serverError(500).description(), "Server error with code: 500"},
        {NetworkError::decodingError("bad key").description(), "Failed to decode response: bad key"},
        {NetworkError::invalidURL().description(), "Invalid URL"},
        {NetworkError::invalidResponse().description(), "Invalid response from server"},
        {NetworkError::noData().description(), "No data received"},
    };
    for (const auto &[actual, expected] : cases) {
        EXPECT_EQ(actual, expected);
    }
}

// domain and typeName are both the class name, and code is the factory's ordinal: logoutFailed is
// 4 and invalidURL is 2. what() carries the same text as description().
TEST(ErrorDescriptions, IdentityForAnalyticsIsClassAndOrdinal)
{
    const AuthError error = AuthError::logoutFailed();
    EXPECT_EQ(error.domain(), "AuthError");
    EXPECT_EQ(error.typeName(), "AuthError");
    EXPECT_EQ(error.code(), 4);
    EXPECT_EQ(NetworkError::invalidURL().code(), 2);
    EXPECT_STREQ(NetworkError::serverError(404).what(), "Server error with code: 404");
}
