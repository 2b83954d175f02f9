/*
 * Tests LaunchRequest::parse, which sorts launch arguments into Reopen, Callback or Invalid. No
 * arguments means a re-open. A single argument with the exact lower-case brevilox-auth scheme and
 * no space, line break or excess length becomes a Callback with its URL. Any option, separator or
 * second argument makes the request Invalid with an error, and any other single argument is
 * dropped, leaving a re-open.
 */
#include "shell/lifecycle/LaunchRequest.h"

#include <gtest/gtest.h>

using namespace brevilox;
using Kind = LaunchRequest::Kind;

namespace {

// dropped tells whether the single argument was discarded rather than used or refused.
struct Case {
    const char *name;
    QStringList arguments;
    Kind kind;
    bool dropped;
};

} // namespace

TEST(LaunchRequestTest, AcceptsOnlyOneSignInCallbackAndNoOptions)
{
    // The prefix plus kMaxUrlBytes letters goes past the limit, so the callback is dropped.
    const QString longCallback =
        QStringLiteral("brevilox-auth:cb?token=") + QString(LaunchRequest::kMaxUrlBytes, QLatin1Char('a'));
    const QList<Case> cases = {
        {"no argument", {}, Kind::Reopen, false},
        {"callback", {"brevilox-auth://signin/callback?state=abc&code=123"}, Kind::Callback, false},
        {"callback without authority", {"brevilox-auth:callback?state=abc"}, Kind::Callback, false},
        // The scheme exactly: Qt lower-cases a parsed scheme, the check must not.
        {"scheme in capitals", {"BREVILOX-AUTH:callback?state=abc"}, Kind::Reopen, true},
        {"scheme in mixed case", {"Brevilox-Auth:callback"}, Kind::Reopen, true},
        // Smuggled options are refused, never read as options or addresses.
        {"option", {"-platform"}, Kind::Invalid, false},
        {"long option", {"--platform=offscreen"}, Kind::Invalid, false},
        {"separator then callback", {"--", "brevilox-auth:callback"}, Kind::Invalid, false},
        {"callback then option", {"brevilox-auth:callback", "-reverse"}, Kind::Invalid, false},
        {"two callbacks", {"brevilox-auth:a", "brevilox-auth:b"}, Kind::Invalid, false},
        // Any other address is dropped: the launch is a plain re-open.
        {"web address", {"https://example.com/brevilox-auth:callback"}, Kind::Reopen, true},
        {"file address", {"file:///etc/passwd"}, Kind::Reopen, true},
        {"similar scheme", {"brevilox-auth2:callback"}, Kind::Reopen, true},
        {"no scheme", {"brevilox-auth"}, Kind::Reopen, true},
        {"space inside", {"brevilox-auth:call back"}, Kind::Reopen, true},
        {"line break inside", {"brevilox-auth:call\nback"}, Kind::Reopen, true},
        {"empty argument", {""}, Kind::Reopen, true},
        {"longer than carried", {longCallback}, Kind::Reopen, true},
    };
    for (const Case &c : cases) {
        // Tags any failure with the case name, since the loop shares one test.
        SCOPED_TRACE(c.name);
        const LaunchRequest request = LaunchRequest::parse(c.arguments);
        EXPECT_EQ(request.kind(), c.kind);
        EXPECT_EQ(request.droppedArgument(), c.dropped);
        // An error text is present exactly for Invalid requests.
        EXPECT_EQ(request.kind() == Kind::Invalid, !request.error().isEmpty());
        // Only a Callback carries a URL.
        EXPECT_EQ(request.url().isEmpty(), c.kind != Kind::Callback);
    }
}

TEST(LaunchRequestTest, KeepsTheCallbackAddressIntact)
{
    // The escape %2B and the slash in the code must come back unchanged in fully encoded form.
    const QString address = QStringLiteral("brevilox-auth://signin/callback?state=a%2Bb&code=4/0A-x_y");
    const LaunchRequest request = LaunchRequest::parse({address});
    ASSERT_EQ(request.kind(), Kind::Callback);
    EXPECT_EQ(request.url().toString(QUrl::FullyEncoded), address);
}
