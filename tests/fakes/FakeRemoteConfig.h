#pragma once

#include "platform/RemoteConfig.h"
#include "fakes/PendingOutcome.h"

#include <optional>

namespace brevilox::test {

// Remote configuration whose fetch a test answers: each fetch waits until `answer()` and then
// leaves `remoteValues` as the fetched set when it succeeded.
class FakeRemoteConfig final : public RemoteConfig {
public:
    void setDefaults(const QHash<QString, QString> &values) override { defaults = values; }
    void setMinimumFetchInterval(std::chrono::seconds interval) override { minimumInterval = interval; }
    QCoro::Task<bool> fetch() override
    {
        ++fetches;
        const bool ok = co_await pending;
        if (ok) {
            fetched = remoteValues;
        }
        co_return ok;
    }
    void activate() override
    {
        ++activations;
        if (fetched) {
            active = *fetched;
        }
    }
    QString stringValue(const QString &key) const override
    {
        return active.contains(key) ? active.value(key) : defaults.value(key);
    }

    PendingOutcome<bool> pending;
    QHash<QString, QString> defaults;
    QHash<QString, QString> remoteValues;
    std::optional<QHash<QString, QString>> fetched;
    QHash<QString, QString> active;
    std::optional<std::chrono::seconds> minimumInterval;
    int fetches = 0;
    int activations = 0;
};

} // namespace brevilox
