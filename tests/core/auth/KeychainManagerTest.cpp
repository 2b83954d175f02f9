#include "core/auth/KeychainManager.h"
#include "core/auth/KeychainError.h"
#include "fakes/FakeSecretStore.h"
#include "support/CoroutineTestHelpers.h"

#include <QTest>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brevilox;
using test::FakeSecretStore;

namespace {

class KeychainManagerTest : public ::testing::Test {
protected:
    std::optional<QString> get() { return QCoro::waitFor(keychain.getToken()); }
    // The read's error, if it failed (QCoro::waitFor does not pass exceptions on reliably).
    std::optional<KeychainError> readError()
    {
        test::TaskProbe<std::optional<QString>> probe(keychain.getToken());
        EXPECT_TRUE(QTest::qWaitFor([&] { return probe.done(); }, 2000));
        if (!probe.threw()) {
            return std::nullopt;
        }
        return probe.errorAs<KeychainError>();
    }
    bool save(const QString &token) { return QCoro::waitFor(keychain.saveToken(token)); }
    bool remove() { return QCoro::waitFor(keychain.deleteToken()); }
    QString stamp() const { return store.stringValue("auth_token_stamp").value_or(QString()); }

    QTemporaryDir dir;
    SettingsStore store{dir.filePath("group.json")};
    FakeSecretStore secrets;
    KeychainManager keychain{secrets, store};
};

} // namespace

TEST_F(KeychainManagerTest, RepeatedReadsAskTheStoreOnceUntilTheStampChanges)
{
    secrets.items.insert("app_auth_token", "tok-1");
    EXPECT_EQ(get(), QString("tok-1"));
    EXPECT_EQ(get(), QString("tok-1"));
    EXPECT_EQ(secrets.reads, 1);

    // Someone else wrote the token and its stamp: the next read looks again.
    secrets.items.insert("app_auth_token", "tok-2");
    store.setString("auth_token_stamp", "OUTSIDE");
    EXPECT_EQ(get(), QString("tok-2"));
    EXPECT_EQ(secrets.reads, 2);
}

TEST_F(KeychainManagerTest, AMissingTokenIsCachedAsAbsent)
{
    EXPECT_EQ(get(), std::nullopt);
    EXPECT_EQ(get(), std::nullopt);
    EXPECT_EQ(secrets.reads, 1);
}

TEST_F(KeychainManagerTest, TheFirstReadAnswersWithoutSuspendingOnceCached)
{
    secrets.items.insert("app_auth_token", "tok");
    get();
    auto task = keychain.getToken();
    EXPECT_TRUE(task.isReady()); // no suspension, no event loop needed
}

TEST_F(KeychainManagerTest, SaveAndDeleteKeepTheCacheAndStampTogether)
{
    const QString before = stamp();
    EXPECT_TRUE(save("fresh"));
    EXPECT_EQ(secrets.items.value("app_auth_token"), QByteArray("fresh"));
    const QString afterSave = stamp();
    EXPECT_NE(afterSave, before);
    EXPECT_EQ(get(), QString("fresh"));
    EXPECT_EQ(secrets.reads, 0); // answered from the cache

    EXPECT_TRUE(remove());
    EXPECT_NE(stamp(), afterSave);
    EXPECT_EQ(get(), std::nullopt);
    EXPECT_EQ(secrets.reads, 0);

    EXPECT_TRUE(remove()); // nothing left to delete still counts as gone
}

TEST_F(KeychainManagerTest, AFailedSaveKeepsTheOldTokenAndReportsFailure)
{
    ASSERT_TRUE(save("live"));
    secrets.failNextWrite();
    EXPECT_FALSE(save("new"));
    EXPECT_EQ(secrets.items.value("app_auth_token"), QByteArray("live")); // replaced in one step, or not at all
    EXPECT_EQ(get(), QString("live"));  // the cache did not claim "new"
    EXPECT_EQ(secrets.reads, 1);        // it asked the store
}

TEST_F(KeychainManagerTest, AFailedDeleteIsReportedAndTheNextReadAsks)
{
    ASSERT_TRUE(save("live"));
    secrets.failNextRemove();
    EXPECT_FALSE(remove());
    EXPECT_EQ(get(), QString("live")); // honest: the token is still there
    EXPECT_EQ(secrets.reads, 1);
}

TEST_F(KeychainManagerTest, AFailedReadIsAnErrorNotAbsenceAndNotCached)
{
    secrets.items.insert("app_auth_token", "tok");
    secrets.failNextRead();
    const auto error = readError();
    ASSERT_TRUE(error) << "a failed read answered";
    EXPECT_EQ(error->kind(), KeychainError::Kind::Failed);
    EXPECT_EQ(get(), QString("tok"));
    EXPECT_EQ(secrets.reads, 2);
}

// A locked keyring is not an empty one: the read fails with its own error (whose text tells the
// user), a delete is not "gone", a save is not stored, and after unlocking the token is as it was.
TEST_F(KeychainManagerTest, ALockedStoreIsNeitherAbsentNorDeleted)
{
    ASSERT_TRUE(save("live"));
    store.setString("auth_token_stamp", "OUTSIDE"); // as after a restart: nothing cached
    secrets.locked = true;
    const auto error = readError();
    ASSERT_TRUE(error) << "a locked read answered";
    EXPECT_EQ(error->kind(), KeychainError::Kind::Locked);
    EXPECT_TRUE(error->description().contains("locked")) << error->description().toStdString();
    EXPECT_FALSE(remove());
    EXPECT_FALSE(save("new"));
    EXPECT_TRUE(readError()); // nothing was cached as absent or as "new"

    secrets.locked = false;
    EXPECT_EQ(get(), QString("live"));
}

TEST_F(KeychainManagerTest, DataThatIsNotUtf8IsAFailedRead)
{
    secrets.items.insert("app_auth_token", QByteArray("\xff\xfe", 2));
    EXPECT_EQ(get(), std::nullopt);
    get();
    EXPECT_EQ(secrets.reads, 2);
}
