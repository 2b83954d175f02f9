#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

namespace brevilox {

// Looks for a newer version of the application. It only reads a signed feed; installing is the
// package manager's matter, so nothing is ever downloaded or run.
class UpdateChecker {
public:
    struct Outcome {
        enum class Kind {
            UpToDate,        // the feed names this version or an older one
            UpdateAvailable, // the feed names a strictly newer version
            Failed,          // no verified, readable feed
        };
        Kind kind = Kind::Failed;
        QString version; // the feed's version, when one was read
        QUrl page;       // where to read about it (https), when the feed names one
    };

    virtual ~UpdateChecker() = default;

    // A feed address and a valid public key are configured; unconfigured, no check is made.
    virtual bool isConfigured() const = 0;
    virtual QCoro::Task<Outcome> check() = 0;
};

} // namespace brevilox
