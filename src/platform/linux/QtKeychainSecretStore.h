#pragma once

#include "base/Scheduler.h"
#include "platform/SecretStore.h"

#include <QString>

namespace brevilox {

// Secrets in the desktop's Secret Service through QtKeychain. Never falls back to storing a
// secret in a plain file. A locked collection is reported as locked (asked over D-Bus, since the
// library shows it as empty) and nothing is tried on it; a desktop without any Secret Service is
// reported as missing, which the user reads as "no keyring was found". A job that does not finish within the
// time-out is reported as failed, except a write that is found stored when checked right after.
class QtKeychainSecretStore final : public SecretStore {
public:
    static constexpr int kTimedOutCode = -1;
    static constexpr int kLockedCode = -2;
    static constexpr int kMissingCode = -3;

    QtKeychainSecretStore(Scheduler &scheduler, QString service = QStringLiteral("brevilox"),
                          Scheduler::Duration timeout = std::chrono::seconds(20));

    QCoro::Task<Result> read(const QString &account) override;
    QCoro::Task<Result> write(const QString &account, const QByteArray &secret) override;
    QCoro::Task<Result> remove(const QString &account) override;

private:
    enum class Operation { Read, Write, Remove };
    QCoro::Task<Result> run(Operation operation, QString account, QByteArray secret);
    QCoro::Task<Result> runJob(Operation operation, QString account, QByteArray secret);
    static Result lockedResult();
    static Result missingResult();

    Scheduler &m_scheduler;
    QString m_service;
    Scheduler::Duration m_timeout;
};

} // namespace brevilox
