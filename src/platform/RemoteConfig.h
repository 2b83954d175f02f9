#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <chrono>

namespace brevilox {

// Text values the application reads by key, which a remote service may replace. Values come from
// the in-app defaults until a fetched set is activated.
class RemoteConfig {
public:
    virtual ~RemoteConfig() = default;

    virtual void setDefaults(const QHash<QString, QString> &defaults) = 0;
    // A fetch within this interval of the last successful one answers from that one.
    virtual void setMinimumFetchInterval(std::chrono::seconds interval) = 0;
    // True when a set of values was fetched (or the last one is recent enough); false on any
    // failure, including an unconfigured client.
    virtual QCoro::Task<bool> fetch() = 0;
    // Makes the last fetched values the current ones.
    virtual void activate() = 0;
    // The activated value for `key`, else its default, else the empty text.
    virtual QString stringValue(const QString &key) const = 0;
};

} // namespace brevilox
