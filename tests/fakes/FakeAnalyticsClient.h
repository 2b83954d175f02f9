/*
 * Stands in for the analytics client by keeping each call for later assertions: the last
 * configuration, every captured event with its properties in order, each identified user id and a
 * count of resets.
 */
#pragma once

#include "platform/AnalyticsClient.h"

#include <QList>
#include <optional>

namespace brevilox::test {

// Records what the analytics wrapper hands the client.
struct FakeAnalyticsClient final : AnalyticsClient {
    struct Event {
        QString name;
        QMap<QString, QString> properties;
    };

    std::optional<Configuration> configuration;
    QList<Event> events;
    QStringList identified;
    int resets = 0;

    void setup(const Configuration &c) override { configuration = c; }
    void capture(const QString &event, const QMap<QString, QString> &properties) override
    {
        events.append({event, properties});
    }
    void identify(const QString &userId) override { identified.append(userId); }
    void reset() override { ++resets; }
};

} // namespace brevilox::test
