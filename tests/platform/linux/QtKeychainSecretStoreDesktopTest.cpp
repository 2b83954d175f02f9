// Against the real Secret Service of the throwaway desktop session (gnome-keyring).
#include "core/auth/KeychainManager.h"
#include "base/TimerScheduler.h"
#include "platform/linux/QtKeychainSecretStore.h"

#include <QCoro/QCoroTask>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace brevilox;
using Status = SecretStore::Result::Status;

namespace {

class QtKeychainSecretStoreDesktopTest : public ::testing::Test {
protected:
    // A service of its own per test, so tests never see each other's items.
    TimerScheduler scheduler;
    QtKeychainSecretStore secrets{scheduler, "brevilox-test-" + QUuid::createUuid().toString(QUuid::Id128)};
};

} // namespace

TEST_F(QtKeychainSecretStoreDesktopTest, WriteReplaceReadAndRemove)
{
    EXPECT_EQ(QCoro::waitFor(secrets.read("app_auth_token")).status, Status::notFound);

    const auto written = QCoro::waitFor(secrets.write("app_auth_token", "first"));
    ASSERT_EQ(written.status, Status::ok) << written.message.toStdString();
    ASSERT_EQ(QCoro::waitFor(secrets.write("app_auth_token", "second")).status, Status::ok);

    const auto read = QCoro::waitFor(secrets.read("app_auth_token"));
    ASSERT_EQ(read.status, Status::ok) << read.message.toStdString();
    EXPECT_EQ(read.data, "second");

    EXPECT_EQ(QCoro::waitFor(secrets.remove("app_auth_token")).status, Status::ok);
    EXPECT_EQ(QCoro::waitFor(secrets.read("app_auth_token")).status, Status::notFound);
    const auto again = QCoro::waitFor(secrets.remove("app_auth_token")).status;
    EXPECT_TRUE(again == Status::notFound || again == Status::ok);
}

TEST_F(QtKeychainSecretStoreDesktopTest, KeychainManagerRoundTripsTheSessionToken)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("group.json"));
    KeychainManager keychain(secrets, store);
    ASSERT_TRUE(QCoro::waitFor(keychain.saveToken("session-✓")));

    KeychainManager freshProcess(secrets, store); // nothing cached: reads the keyring
    EXPECT_EQ(QCoro::waitFor(freshProcess.getToken()), QString("session-✓"));
    EXPECT_TRUE(QCoro::waitFor(freshProcess.deleteToken()));
    EXPECT_TRUE(QCoro::waitFor(freshProcess.deleteToken()));
    EXPECT_EQ(QCoro::waitFor(keychain.getToken()), std::nullopt); // the stamp moved: asks again
}

namespace {

// The Secret Service's secret struct (oayays), to hand gnome-keyring a collection's password.
struct ServiceSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ServiceSecret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ServiceSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(ServiceSecret)

namespace {

// A keyring collection of its own, created with a password and made the default one (where new
// items go) for the test's duration; gnome-keyring's own interface creates and unlocks it without
// a prompt. Restores the previous default and deletes the collection at the end.
class PasswordCollection {
public:
    PasswordCollection()
    {
        qDBusRegisterMetaType<ServiceSecret>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        const QDBusMessage opened = service("OpenSession", {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
        m_session = qdbus_cast<QDBusObjectPath>(opened.arguments().value(1));
        m_previousDefault = qdbus_cast<QDBusObjectPath>(service("ReadAlias", {QStringLiteral("default")}).arguments().value(0));

        QDBusMessage create = QDBusMessage::createMethodCall(
            "org.freedesktop.secrets", "/org/freedesktop/secrets",
            "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "CreateWithMasterPassword");
        create << QVariantMap{{"org.freedesktop.Secret.Collection.Label", "brevilox locked test"}}
               << QVariant::fromValue(master());
        const QDBusMessage created = QDBusConnection::sessionBus().call(create);
        m_path = qdbus_cast<QDBusObjectPath>(created.arguments().value(0));
        EXPECT_FALSE(m_path.path().isEmpty()) << created.errorMessage().toStdString();
        service("SetAlias", {QStringLiteral("default"), QVariant::fromValue(m_path)});
    }
    ~PasswordCollection()
    {
        if (!m_previousDefault.path().isEmpty()) {
            service("SetAlias", {QStringLiteral("default"), QVariant::fromValue(m_previousDefault)});
        }
        unlock();
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            "org.freedesktop.secrets", m_path.path(), "org.freedesktop.Secret.Collection", "Delete"));
    }

    void lock() { service("Lock", {QVariant::fromValue(QList<QDBusObjectPath>{m_path})}); }
    void unlock()
    {
        QDBusMessage unlock = QDBusMessage::createMethodCall(
            "org.freedesktop.secrets", "/org/freedesktop/secrets",
            "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword");
        unlock << QVariant::fromValue(m_path) << QVariant::fromValue(master());
        QDBusConnection::sessionBus().call(unlock);
    }

private:
    ServiceSecret master() const { return {m_session, {}, "collection-password", "text/plain"}; }
    static QDBusMessage service(const char *method, const QVariantList &arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                           "org.freedesktop.Secret.Service", method);
        call.setArguments(arguments);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method << ": " << reply.errorMessage().toStdString();
        return reply;
    }

    QDBusObjectPath m_session;
    QDBusObjectPath m_previousDefault;
    QDBusObjectPath m_path;
};

} // namespace

// A collection created with a password and left locked: read, delete and write all say "locked",
// and once unlocked the item is exactly as before — not deleted, and not replaced by a write that
// landed late.
TEST(QtKeychainSecretStoreLockedTest, ALockedCollectionIsNeitherEmptyNorWritten)
{
    PasswordCollection collection;
    TimerScheduler scheduler;
    QtKeychainSecretStore secrets{scheduler, "brevilox-locked-" + QUuid::createUuid().toString(QUuid::Id128)};
    ASSERT_EQ(QCoro::waitFor(secrets.write("app_auth_token", "live")).status, Status::ok);
    collection.lock();

    EXPECT_EQ(QCoro::waitFor(secrets.read("app_auth_token")).status, Status::locked);
    EXPECT_EQ(QCoro::waitFor(secrets.remove("app_auth_token")).status, Status::locked);
    EXPECT_EQ(QCoro::waitFor(secrets.write("app_auth_token", "late")).status, Status::locked);
    EXPECT_EQ(QCoro::waitFor(secrets.read("never_stored")).status, Status::locked); // absent or hidden: unknown

    QTemporaryDir dir;
    SettingsStore store(dir.filePath("group.json"));
    KeychainManager keychain(secrets, store);
    EXPECT_FALSE(QCoro::waitFor(keychain.deleteToken()));

    collection.unlock();
    QTest::qWait(300); // room for anything that would land late
    const auto read = QCoro::waitFor(secrets.read("app_auth_token"));
    ASSERT_EQ(read.status, Status::ok) << read.message.toStdString();
    EXPECT_EQ(read.data, "live");
    EXPECT_EQ(QCoro::waitFor(secrets.read("never_stored")).status, Status::notFound);
    EXPECT_EQ(QCoro::waitFor(secrets.remove("app_auth_token")).status, Status::ok);
}
