/*
 * Checks ProcessingError: each factory's description and numeric code, and the domain and type
 * name that every case shares. Also checks that networkError keeps the wrapped exception, so
 * callers can rethrow it and see its original type.
 */
#include "core/backend/NetworkError.h"
#include "core/backend/ProcessingError.h"
#include "base/TransportError.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brevilox {
namespace {

TEST(ProcessingErrorTest, DescriptionsAndIdentity)
{
    struct Case {
        ProcessingError error;
        QString description;
        int code;
    };
    // Codes run 0 to 4 in the order processingFailed, networkError, notAuthenticated,
    // invalidResponse, rateLimited. A network error's text is "Network error: " plus the wrapped
    // error's message, even an empty one.
    const Case cases[] = {
        {ProcessingError::processingFailed(QStringLiteral("quota used up")), "Text processing failed: quota used up", 0},
        {ProcessingError::networkError(std::make_exception_ptr(NetworkError::invalidURL())), "Network error: Invalid URL", 1},
        {ProcessingError::networkError(std::make_exception_ptr(std::runtime_error("boom"))), "Network error: boom", 1},
        {ProcessingError::networkError(std::make_exception_ptr(std::runtime_error(""))), "Network error: ", 1},
        {ProcessingError::notAuthenticated(), "User is not authenticated. Please sign in again.", 2},
        {ProcessingError::invalidResponse(), "Invalid response from server", 3},
        {ProcessingError::rateLimited(), "Too many requests in a row.", 4},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.error.description(), c.description);
        EXPECT_EQ(c.error.code(), c.code) << c.description.toStdString();
        EXPECT_EQ(c.error.domain(), QStringLiteral("ProcessingError"));
        EXPECT_EQ(c.error.typeName(), QStringLiteral("ProcessingError"));
    }
}

TEST(ProcessingErrorTest, NetworkErrorKeepsTheUnderlyingErrorForCallers)
{
    const ProcessingError error =
        ProcessingError::networkError(std::make_exception_ptr(TransportError(TransportError::Kind::TimedOut)));
    EXPECT_EQ(error.description(), QStringLiteral("Network error: The request timed out."));
    ASSERT_TRUE(error.underlying());
    // Rethrowing the stored pointer must raise a TransportError of unchanged kind; otherwise the
    // catch clause would not match.
    try {
        std::rethrow_exception(error.underlying());
    } catch (const TransportError &transport) {
        EXPECT_EQ(transport.kind(), TransportError::Kind::TimedOut);
    }
}

} // namespace
} // namespace brevilox
