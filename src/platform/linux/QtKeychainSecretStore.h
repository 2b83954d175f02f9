#pragma once

#include "core/Scheduler.h"
#include "platform/SecretStore.h"

#include <QString>

namespace brevilox {

// Secrets in the desktop's Secret Service through QtKeychain. Never falls back to storing a
// secret in a plain file. A job that does not finish within the time-out (a locked keyring may
// sit on an unlock prompt) is reported as failed; its late answer is ignored.
class QtKeychainSecretStore final : public SecretStore {
public:
    static constexpr int kTimedOutCode = -1;

    QtKeychainSecretStore(Scheduler &scheduler, QString service = QStringLiteral("brevilox"),
                          Scheduler::Duration timeout = std::chrono::seconds(20));

    QCoro::Task<Result> read(const QString &account) override;
    QCoro::Task<Result> write(const QString &account, const QByteArray &secret) override;
    QCoro::Task<Result> remove(const QString &account) override;

private:
    enum class Operation { read, write, remove };
    QCoro::Task<Result> run(Operation operation, const QString &account, const QByteArray &secret);

    Scheduler &m_scheduler;
    QString m_service;
    Scheduler::Duration m_timeout;
};

} // namespace brevilox
