#include "platform/linux/QtKeychainSecretStore.h"

#include "base/Completion.h"
#include "platform/linux/SecretServiceLock.h"

#include <qt6keychain/keychain.h>

namespace brevilox {

using Status = SecretStore::Result::Status;

QtKeychainSecretStore::QtKeychainSecretStore(Scheduler &scheduler, QString service, Scheduler::Duration timeout)
    : m_scheduler(scheduler), m_service(std::move(service)), m_timeout(timeout)
{
}

QCoro::Task<SecretStore::Result> QtKeychainSecretStore::read(const QString &account)
{
    return run(Operation::Read, account, {});
}

QCoro::Task<SecretStore::Result> QtKeychainSecretStore::write(const QString &account, const QByteArray &secret)
{
    return run(Operation::Write, account, secret);
}

QCoro::Task<SecretStore::Result> QtKeychainSecretStore::remove(const QString &account)
{
    return run(Operation::Remove, account, {});
}

QCoro::Task<SecretStore::Result> QtKeychainSecretStore::run(Operation operation, QString account, QByteArray secret)
{
    // Through the library a locked collection looks empty (a read finds nothing, a delete deletes
    // nothing), so its locked state is asked first and reported as locked, never as absent. The
    // job is not even started then: nothing can land after the caller was told it failed.
    // The library picks its store once per process, from the session's environment; so do we.
    static const bool inSecretService =
        SecretServiceLock::speaksForTheLibrary(QProcessEnvironment::systemEnvironment());
    SecretServiceLock lock;
    const SecretServiceLock::State state =
        inSecretService ? co_await lock.stateOf(m_service, account) : SecretServiceLock::State::Unknown;
    // A delete removes only the open copies: with one left behind a lock the secret is not gone,
    // and a sign-out that said so would come back signed in once that keyring opens.
    if (state == SecretServiceLock::State::Locked
        || (state == SecretServiceLock::State::Partly && operation == Operation::Remove)) {
        co_return lockedResult();
    }
    if (state == SecretServiceLock::State::Absent) {
        co_return missingResult();
    }
    if (state == SecretServiceLock::State::NoItem && operation != Operation::Write) {
        // Nothing to read or delete, known without the library (which would load the Secret
        // Service client into the process only to say so: a signed-out start asks this).
        Result result;
        result.status = Status::NotFound;
        co_return result;
    }

    Result result = co_await runJob(operation, account, secret);
    if (result.status == Status::NotFound && state != SecretServiceLock::State::Unknown) {
        // Locked again between the check and the job? Then "not found" means nothing.
        SecretServiceLock again;
        const SecretServiceLock::State now = co_await again.stateOf(m_service, account);
        if (now == SecretServiceLock::State::Locked) {
            co_return lockedResult();
        }
    }
    if (operation == Operation::Write && result.code == kTimedOutCode) {
        // The job may still land after its time-out: look at what is stored now and report that.
        const Result check = co_await runJob(Operation::Read, account, {});
        if (check.status == Status::Ok && check.data == secret) {
            result = Result{Status::Ok, {}, 0, {}};
        }
    }
    co_return result;
}

SecretStore::Result QtKeychainSecretStore::missingResult()
{
    return Result{Status::Missing, {}, kMissingCode, QStringLiteral("no keyring was found")};
}

SecretStore::Result QtKeychainSecretStore::lockedResult()
{
    return Result{Status::Locked, {}, kLockedCode, QStringLiteral("the keyring is locked")};
}

QCoro::Task<SecretStore::Result> QtKeychainSecretStore::runJob(Operation operation, QString account, QByteArray secret)
{
    QKeychain::Job *job = nullptr;
    switch (operation) {
    case Operation::Read:
        job = new QKeychain::ReadPasswordJob(m_service);
        break;
    case Operation::Write: {
        auto *writeJob = new QKeychain::WritePasswordJob(m_service);
        writeJob->setBinaryData(secret); // the Secret Service replaces an existing item in one call
        job = writeJob;
        break;
    }
    case Operation::Remove:
        job = new QKeychain::DeletePasswordJob(m_service);
        break;
    }
    job->setKey(account);
    job->setInsecureFallback(false);
    job->setAutoDelete(true);

    Completion<Result> done;
    QObject::connect(job, &QKeychain::Job::finished, job, [done, operation](QKeychain::Job *finished) {
        Result result;
        result.code = static_cast<int>(finished->error());
        switch (finished->error()) {
        case QKeychain::NoError:
            result.status = Status::Ok;
            if (operation == Operation::Read) {
                result.data = static_cast<QKeychain::ReadPasswordJob *>(finished)->binaryData();
            }
            break;
        case QKeychain::EntryNotFound:
            result.status = Status::NotFound;
            break;
        case QKeychain::NoBackendAvailable:
            result.status = Status::Missing;
            result.message = finished->errorString();
            break;
        default:
            result.status = Status::Failed;
            result.message = finished->errorString();
            break;
        }
        done.complete(std::move(result));
    });
    const Scheduler::TimerId timer = m_scheduler.singleShot(m_timeout, [done] {
        Result result;
        result.code = kTimedOutCode;
        result.message = QStringLiteral("the keyring did not answer in time");
        done.complete(std::move(result));
    });
    job->start();

    Result result = co_await done;
    m_scheduler.cancel(timer);
    co_return result;
}

} // namespace brevilox
