#pragma once

#include "platform/SecretStore.h"

#include <QHash>

#include <deque>

namespace brevilox::test {

// An in-memory secret store that counts calls and can be told to fail the next operations.
class FakeSecretStore final : public SecretStore {
public:
    QCoro::Task<Result> read(const QString &account) override;
    QCoro::Task<Result> write(const QString &account, const QByteArray &secret) override;
    QCoro::Task<Result> remove(const QString &account) override;

    // The next call of that operation fails with `code` (and changes nothing).
    void failNextRead(int code = 7) { m_readFailures.push_back(code); }
    void failNextWrite(int code = 7) { m_writeFailures.push_back(code); }
    void failNextRemove(int code = 7) { m_removeFailures.push_back(code); }

    // While true, every operation answers `locked` and changes nothing (a locked keyring).
    bool locked = false;
    // While true, every operation answers `missing` and changes nothing (no keyring at all).
    bool missing = false;

    int reads = 0;
    int writes = 0;
    int removes = 0;
    QHash<QString, QByteArray> items;

private:
    bool takeFailure(std::deque<int> &failures, Result &result) const;

    std::deque<int> m_readFailures;
    std::deque<int> m_writeFailures;
    std::deque<int> m_removeFailures;
};

} // namespace brevilox::test
