#pragma once

#include "base/AppConfig.h"
#include "platform/AnalyticsClient.h"

#include <QString>

#include <exception>
#include <functional>

namespace brevilox {

// The app's one door to product analytics: configures the client once and sends a fixed set of
// named events with string properties. Sends at once; the client queues and batches.
class AnalyticsManager {
public:
    // `environment` looks up a process environment variable (injectable for tests).
    using Environment = std::function<QString(const char *)>;

    AnalyticsManager(AnalyticsClient &client, AppConfig config, Environment environment = {});

    // Configures the client, unless BREVILOX_NO_STARTUP is set (a test host) or without a project key.
    void setup();

    void trackLoginStarted(const QString &method);
    void trackLoginSuccessful(const QString &method);
    void trackLoginFailed(const QString &method, const QString &stage, const std::exception &error);
    void trackLoginCancelled(const QString &method, const QString &stage);
    void trackSetupStep(const QString &step);

    void identify(const QString &userId);
    void reset();

    // The first `limit` user-perceived characters (grapheme clusters) of `text`.
    static QString truncatedToGraphemes(const QString &text, int limit);

private:
    void capture(const QString &event, const QString &key, const QString &value);

    AnalyticsClient &m_client;
    AppConfig m_config;
    Environment m_environment;
};

} // namespace brevilox
