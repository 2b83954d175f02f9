#pragma once

#include <QMap>
#include <QString>

namespace brevilox {

// A product-analytics client. None of its operations blocks or fails loudly: sending, batching and
// retrying happen in the background, and an unconfigured client keeps or drops events as it sees fit.
class AnalyticsClient {
public:
    struct Configuration {
        QString projectKey;
        QString host; // the ingestion host, e.g. "https://analytics.example.com"
        bool captureApplicationLifecycleEvents = false;
        bool captureScreenViews = false;
    };

    virtual ~AnalyticsClient() = default;

    virtual void setup(const Configuration &configuration) = 0;
    virtual void capture(const QString &event, const QMap<QString, QString> &properties) = 0;
    virtual void identify(const QString &userId) = 0;
    virtual void reset() = 0;
};

} // namespace brevilox
