#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

namespace brevilox {

// The system's secret storage (on Linux the Secret Service). Every operation may wait on another
// process — a locked keyring can prompt — so each is a task, and implementations bound every wait
// with a time-out and report it as a failure.
class SecretStore {
public:
    struct Result {
        // locked: the store is locked (and stayed so after any unlock prompt); nothing can be said
        // about the item, so a read or a delete must not be taken for "absent" or "gone".
        // missing: the desktop has no secret storage at all; nothing was read, stored or deleted.
        enum class Status { Ok, NotFound, Failed, Locked, Missing };
        Status status = Status::Failed;
        QByteArray data;  // the secret, for a successful read
        int code = 0;     // the backend's own status number, for diagnostics
        QString message;  // the backend's own explanation, for diagnostics (never holds the secret)
    };

    virtual ~SecretStore() = default;

    virtual QCoro::Task<Result> read(const QString &account) = 0;
    // Creates the item or replaces its value in one operation: on failure the old value stays.
    virtual QCoro::Task<Result> write(const QString &account, const QByteArray &secret) = 0;
    // Removing an item that does not exist answers notFound.
    virtual QCoro::Task<Result> remove(const QString &account) = 0;
};

} // namespace brevilox
