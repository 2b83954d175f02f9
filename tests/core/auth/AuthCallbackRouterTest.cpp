/*
 * Tests AuthCallbackRouter, which holds at most one pending handler per non-empty state. deliver
 * picks the handler by the first "state" item of a callback-scheme URL, passes it the whole URL
 * once, and removes it. Anything without a match is dropped and reported as false, and LogCapture
 * shows neither the token nor the query reaches the log.
 */
#include "core/auth/AuthCallbackRouter.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace brevilox {
namespace {

QUrl callback(const QString &query) { return QUrl(QStringLiteral("brevilox-auth://callback?") + query); }

TEST(AuthCallbackRouterTest, DeliversOnlyToThePendingAttemptOfItsStateAndOnlyOnce)
{
    AuthCallbackRouter router;
    QList<QUrl> first;
    QList<QUrl> second;
    ASSERT_TRUE(router.registerAttempt(QStringLiteral("s1"), [&](const QUrl &url) { first << url; }));
    ASSERT_TRUE(router.registerAttempt(QStringLiteral("s2"), [&](const QUrl &url) { second << url; }));
    // A state already pending is refused, and so is an empty state.
    EXPECT_FALSE(router.registerAttempt(QStringLiteral("s1"), [](const QUrl &) {})) << "a state is taken once";
    EXPECT_FALSE(router.registerAttempt(QString(), [](const QUrl &) {}));

    // Only the first "state" item counts, as for the attempt's own check.
    EXPECT_TRUE(router.deliver(callback(QStringLiteral("state=s2&state=s1&id_token=t"))));
    EXPECT_TRUE(first.isEmpty());
    ASSERT_EQ(second.size(), 1);
    // The handler gets the whole URL as sent, including the second state item and the token.
    EXPECT_EQ(second[0], callback(QStringLiteral("state=s2&state=s1&id_token=t")));

    // An attempt takes one callback: a repeat is dropped, the other attempt is still waiting.
    EXPECT_FALSE(router.deliver(callback(QStringLiteral("state=s2&id_token=again"))));
    EXPECT_EQ(second.size(), 1);
    EXPECT_EQ(router.pendingCount(), 1);

    EXPECT_TRUE(router.deliver(callback(QStringLiteral("state=s1&error=user_cancelled_authorize"))));
    EXPECT_EQ(first.size(), 1);
    EXPECT_EQ(router.pendingCount(), 0);
}

TEST(AuthCallbackRouterTest, DropsWhatNoAttemptWaitsForWithoutLoggingTheAddress)
{
    AuthCallbackRouter router;
    test::LogCapture log;
    EXPECT_FALSE(router.deliver(callback(QStringLiteral("state=s1&id_token=secret-token"))))
        << "nothing pending";

    int calls = 0;
    router.registerAttempt(QStringLiteral("s1"), [&](const QUrl &) { ++calls; });
    // Dropped cases: an unknown state, no state item, an empty state, and the right state on
    // another scheme.
    const QList<QUrl> dropped{
        callback(QStringLiteral("state=other&id_token=secret-token")),
        callback(QStringLiteral("id_token=secret-token")),
        callback(QStringLiteral("state=&id_token=secret-token")),
        QUrl(QStringLiteral("https://callback?state=s1&id_token=secret-token")),
    };
    for (const QUrl &url : dropped) {
        EXPECT_FALSE(router.deliver(url)) << url.toString().toStdString();
    }
    // Unregistering removes the pending attempt, so a later matching callback is dropped.
    router.unregisterAttempt(QStringLiteral("s1"));
    EXPECT_FALSE(router.deliver(callback(QStringLiteral("state=s1&id_token=secret-token"))));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.text().find("secret-token"), std::string::npos);
    EXPECT_EQ(log.text().find("state="), std::string::npos);
}

// Registering the same state from inside its own handler succeeds. That means the entry is removed
// before the handler is called, and the second deliver reaches the new handler.
TEST(AuthCallbackRouterTest, AHandlerMayRegisterAgainWhileItIsCalled)
{
    AuthCallbackRouter router;
    int calls = 0;
    router.registerAttempt(QStringLiteral("s"), [&](const QUrl &) {
        ++calls;
        EXPECT_TRUE(router.registerAttempt(QStringLiteral("s"), [&](const QUrl &) { ++calls; }));
    });
    EXPECT_TRUE(router.deliver(callback(QStringLiteral("state=s"))));
    EXPECT_TRUE(router.deliver(callback(QStringLiteral("state=s"))));
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace brevilox
