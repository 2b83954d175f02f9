/*
 * Tests AnalyticsManager against a FakeAnalyticsClient that records configuration, events and
 * reset calls, with environment variables supplied through a function instead of the process.
 * Setup may skip configuring the client, yet tracking calls still forward events. Failure events
 * carry the error's domain, code and type, cut to 100 user-perceived characters.
 */
#include "core/analytics/AnalyticsManager.h"
#include "core/auth/AuthError.h"
#include "fakes/FakeAnalyticsClient.h"

#include <gtest/gtest.h>

using namespace brevilox;
using test::FakeAnalyticsClient;

namespace {

AppConfig configured()
{
    AppConfig config;
    config.analyticsProjectKey = "key-from-config";
    config.analyticsHost = "https://analytics.example.com";
    return config;
}

AnalyticsManager::Environment environment(QMap<QString, QString> variables)
{
    return [variables](const char *name) {
        const auto it = variables.constFind(QString::fromLatin1(name));
        return it == variables.constEnd() ? QString() : *it;
    };
}

// Its name is over 100 characters, and it sits in an anonymous namespace, so error_type begins
// "(anonymous namespace)::". As a plain std::exception it gets error_code "0".
struct AVeryLongNamedErrorTypeForTestingTheTruncationOfAnalyticsPropertiesBeyondOneHundredCharactersXYZ
    : std::exception {};

} // namespace

TEST(AnalyticsManager, SetupConfiguresFromConfigWithLifecycleOnAndScreenViewsOff)
{
    FakeAnalyticsClient client;
    AnalyticsManager(client, configured(), environment({})).setup();
    ASSERT_TRUE(client.configuration);
    EXPECT_EQ(client.configuration->projectKey, "key-from-config");
    EXPECT_EQ(client.configuration->host, "https://analytics.example.com");
    EXPECT_TRUE(client.configuration->captureApplicationLifecycleEvents);
    EXPECT_FALSE(client.configuration->captureScreenViews);
}

TEST(AnalyticsManager, SetupSkipsUnderTheTestRunnerOrWithoutKeyButEventsStillReachTheClient)
{
    FakeAnalyticsClient underRunner;
    AnalyticsManager runner(underRunner, configured(), environment({{"BREVILOX_NO_STARTUP", ""}}));
    runner.setup();
    // Tracking still reaches the client even though setup left it unconfigured.
    runner.trackSetupStep("welcome");
    EXPECT_FALSE(underRunner.configuration);
    ASSERT_EQ(underRunner.events.size(), 1);

    FakeAnalyticsClient noKey;
    // With the default config no configuration is made.
    AnalyticsManager(noKey, AppConfig::defaults(), environment({})).setup();
    EXPECT_FALSE(noKey.configuration);
}

TEST(AnalyticsManager, EventsCarryExactlyTheirProperties)
{
    FakeAnalyticsClient client;
    AnalyticsManager analytics(client, configured(), environment({}));
    analytics.trackLoginStarted("apple");
    analytics.trackLoginSuccessful("google");
    analytics.trackLoginCancelled("apple", "web_auth");
    analytics.trackLoginFailed("google", "backend_session", AuthError::notAuthenticated());
    analytics.trackSetupStep("permission");

    using Props = QMap<QString, QString>;
    ASSERT_EQ(client.events.size(), 5);
    EXPECT_EQ(client.events[0].name, "login_started");
    EXPECT_EQ(client.events[0].properties, Props({{"method", "apple"}}));
    EXPECT_EQ(client.events[1].name, "login_successful");
    EXPECT_EQ(client.events[1].properties, Props({{"method", "google"}}));
    EXPECT_EQ(client.events[2].name, "login_cancelled");
    EXPECT_EQ(client.events[2].properties, Props({{"method", "apple"}, {"stage", "web_auth"}}));
    EXPECT_EQ(client.events[3].name, "login_failed");
    // A login failure adds the error's identity. notAuthenticated carries code 2, as the string
    // "2".
    EXPECT_EQ(client.events[3].properties, Props({{"method", "google"},
                                                  {"stage", "backend_session"},
                                                  {"error_domain", "AuthError"},
                                                  {"error_code", "2"},
                                                  {"error_type", "AuthError"}}));
    EXPECT_EQ(client.events[4].name, "mac_setup_step");
    EXPECT_EQ(client.events[4].properties, Props({{"step", "permission"}}));

    // reset is forwarded to the client exactly once.
    analytics.reset();
    EXPECT_EQ(client.resets, 1);
}

TEST(AnalyticsManager, LongDomainAndTypeAreCutTo100Graphemes)
{
    FakeAnalyticsClient client;
    AnalyticsManager analytics(client, configured(), environment({}));
    analytics.trackLoginFailed(
        "apple", "x",
        AVeryLongNamedErrorTypeForTestingTheTruncationOfAnalyticsPropertiesBeyondOneHundredCharactersXYZ());
    const auto &props = client.events.at(0).properties;
    // QString::size counts UTF-16 units. The name is ASCII, so those equal graphemes here and the
    // cut shows as exactly 100.
    EXPECT_EQ(props.value("error_domain").size(), 100);
    EXPECT_EQ(props.value("error_type").size(), 100);
    EXPECT_TRUE(props.value("error_type").startsWith("(anonymous namespace)::AVeryLong"));
    EXPECT_EQ(props.value("error_code"), "0");
}

TEST(AnalyticsManager, TruncationCountsUserPerceivedCharacters)
{
    // The family emoji is several code points joined into one grapheme, so 101 copies cut to 100
    // whole emoji, never part of one. e plus a combining acute is one grapheme, so all 100 pairs
    // stay. A shorter string is returned unchanged.
    const QString family = QString::fromUtf8("👨‍👩‍👧"); // one grapheme, several code points
    const QString accented = QString::fromUtf8("e\u0301");   // e + combining acute
    EXPECT_EQ(AnalyticsManager::truncatedToGraphemes(family.repeated(101), 100), family.repeated(100));
    EXPECT_EQ(AnalyticsManager::truncatedToGraphemes(accented.repeated(100), 100), accented.repeated(100));
    EXPECT_EQ(AnalyticsManager::truncatedToGraphemes("short", 100), "short");
}
