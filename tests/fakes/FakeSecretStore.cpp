/*
 * Serves reads, writes and removes from `items` and counts every call. takeFailure() decides first
 * whether a call fails; only when it does not is the map read or changed.
 */
#include "fakes/FakeSecretStore.h"

namespace brevilox::test {

using Status = SecretStore::Result::Status;

bool FakeSecretStore::takeFailure(std::deque<int> &failures, Result &result) const
{
    // Locked wins over missing, and both win over scripted failures, which stay queued while
    // either flag is set.
    if (locked) {
        result.status = Status::Locked;
        result.code = -2;
        return true;
    }
    if (missing) {
        result.status = Status::Missing;
        result.code = -3;
        return true;
    }
    // Each scripted failure is used by one call, oldest first: failNextWrite(5) then
    // failNextWrite(9) fail the next two writes with 5, then 9.
    if (failures.empty()) {
        return false;
    }
    result.status = Status::Failed;
    result.code = failures.front();
    result.message = QStringLiteral("scripted failure");
    failures.pop_front();
    return true;
}

QCoro::Task<SecretStore::Result> FakeSecretStore::read(const QString &account)
{
    ++reads;
    Result result;
    if (!takeFailure(m_readFailures, result)) {
        const auto it = items.constFind(account);
        // An absent account is NotFound with empty data, not a failure.
        result.status = it == items.constEnd() ? Status::NotFound : Status::Ok;
        result.data = it == items.constEnd() ? QByteArray() : *it;
    }
    co_return result;
}

QCoro::Task<SecretStore::Result> FakeSecretStore::write(const QString &account, const QByteArray &secret)
{
    ++writes;
    Result result;
    if (!takeFailure(m_writeFailures, result)) {
        items.insert(account, secret);
        result.status = Status::Ok;
    }
    co_return result;
}

QCoro::Task<SecretStore::Result> FakeSecretStore::remove(const QString &account)
{
    ++removes;
    Result result;
    if (!takeFailure(m_removeFailures, result)) {
        // Removing an absent account answers NotFound.
        result.status = items.remove(account) > 0 ? Status::Ok : Status::NotFound;
    }
    co_return result;
}

} // namespace brevilox::test
