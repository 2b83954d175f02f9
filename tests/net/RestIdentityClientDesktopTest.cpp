// The identity client with the real Secret Service of the throwaway desktop session.
#include "support/CoroutineTestHelpers.h"
#include "base/SettingsStore.h"
#include "base/TimerScheduler.h"
#include "platform/linux/QtKeychainSecretStore.h"
#include "net/RestIdentityClient.h"

#include "LoopbackHttpServer.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QUuid>
#include <gtest/gtest.h>

using namespace brevilox;
using namespace brevilox::test;
using Status = SecretStore::Result::Status;

// The keyring service name carries a fresh UUID, so each run writes its own items in the desktop
// session's Secret Service and cannot read items left by an earlier run.
TEST(RestIdentityClientDesktopTest, TheRefreshTokenLivesInTheKeyringUnderItsOwnAccountAcrossARestart)
{
    LoopbackHttpServer server;
    // setDefault answers every request to the path, so the sign-in answer and the refresh answer
    // can be served any number of times; both hand back the same refresh token.
    server.setDefault("/v1/accounts:signInWithIdp?key=k",
                      LoopbackHttpServer::Response::json(200, R"({"localId":"uid-9","email":"e@example.com",)"
                                                              R"("idToken":"id-a","refreshToken":"rt-keyring","expiresIn":"3600"})"));
    server.setDefault("/token?key=k", LoopbackHttpServer::Response::json(
                                          200, R"({"id_token":"id-b","refresh_token":"rt-keyring","expires_in":"3600","user_id":"uid-9"})"));
    AppConfig config = AppConfig::defaults();
    config.identityBaseURL = server.baseUrl().toString();
    config.identityTokenURL = server.baseUrl().toString() + "/token";
    config.identityApiKey = "k";

    TimerScheduler scheduler;
    QtKeychainSecretStore secrets{scheduler, "brevilox-test-" + QUuid::createUuid().toString(QUuid::Id128)};
    // A second item is written before sign-in so that sign-out can be shown to remove only the
    // refresh-token account and not other items of the same service.
    ASSERT_EQ(QCoro::waitFor(secrets.write("app_auth_token", "session")).status, Status::Ok);
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("standard.json"));

    auto client = std::make_unique<RestIdentityClient>(config, scheduler, secrets, store);
    const auto signedIn = test::waitForSettled(client->signInWithGoogle({"g-id", "g-access"}));
    ASSERT_TRUE(signedIn.ok()) << signedIn.failure().toStdString();
    EXPECT_EQ(QCoro::waitFor(secrets.read(RestIdentityClient::kRefreshTokenAccount)).data, "rt-keyring");

    // The old client is destroyed and a new one reads the same settings file and keyring, so the
    // user and the refresh token must come back from those two stores alone.
    client = std::make_unique<RestIdentityClient>(config, scheduler, secrets, store); // a new run
    ASSERT_TRUE(client->currentUser());
    EXPECT_EQ(client->currentUser()->uid, "uid-9");
    // The answer id-b comes only from the token endpoint, so the new client had to refresh, and
    // the last request's form body shows the refresh token it read from the keyring.
    const auto token = test::waitForSettled(client->idToken());
    ASSERT_TRUE(token.ok()) << token.failure().toStdString();
    EXPECT_EQ(*token.value, "id-b");
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(server.requests().last().body)).queryItemValue("refresh_token"), "rt-keyring");

    ASSERT_TRUE(test::waitForSettled(test::completion(client->signOut())).ok());
    EXPECT_EQ(QCoro::waitFor(secrets.read(RestIdentityClient::kRefreshTokenAccount)).status, Status::NotFound);
    EXPECT_EQ(QCoro::waitFor(secrets.read("app_auth_token")).data, "session") << "the session token is another item";
    // The extra item is removed here because the real keyring outlives the test.
    QCoro::waitFor(secrets.remove("app_auth_token"));
}
