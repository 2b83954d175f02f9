// Quitting the real program always ends it, whatever window of ours is open: here the box that says
// a new version is available, which has two buttons (OK and the release notes) and once refused to
// close, and with it the whole quit. The tray's Quit and SIGTERM each end the program.
#include "app/RealProgramHelpers.h"
#include "support/LoopbackHttpServer.h"
#include "support/StatusNotifierHost.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox {
namespace {

using test::LoopbackHttpServer;
using test::output;
using test::StatusNotifierHost;

// Runs openssl in `folder`; true when it succeeded.
bool openssl(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class QuitDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.start());
        // A feed that offers a far newer version with its release notes, signed with a key made
        // for this run; the program is configured with the key's public half.
        const QString dir = root.path();
        const QByteArray feed = R"({"version":"999.0","page":"https://brevilox.example/releases"})";
        QFile feedFile(root.filePath("feed.json"));
        ASSERT_TRUE(feedFile.open(QIODevice::WriteOnly));
        feedFile.write(feed);
        feedFile.close();
        ASSERT_TRUE(openssl(dir, {"genpkey", "-algorithm", "ed25519", "-out", "key.pem"}));
        ASSERT_TRUE(openssl(dir, {"pkeyutl", "-sign", "-rawin", "-inkey", "key.pem", "-in", "feed.json", "-out", "feed.sig"}));
        ASSERT_TRUE(openssl(dir, {"pkey", "-in", "key.pem", "-pubout", "-outform", "DER", "-out", "public.der"}));
        const QByteArray publicKey = readAll(root.filePath("public.der")).right(32); // the raw key ends the DER
        ASSERT_EQ(publicKey.size(), 32);
        server.setDefault("/feed.json", LoopbackHttpServer::Response::json(200, feed));
        server.setDefault("/feed.json.sig",
                          LoopbackHttpServer::Response::json(200, readAll(root.filePath("feed.sig")).toBase64()));

        QJsonObject config;
        config["updateFeedURL"] = server.baseUrl().toString() + "/feed.json";
        config["updatePublicKey"] = QString::fromLatin1(publicKey.toBase64());
        QFile configFile(root.filePath("config.json"));
        ASSERT_TRUE(configFile.open(QIODevice::WriteOnly));
        configFile.write(QJsonDocument(config).toJson());
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(3000);
        }
    }

    void launch(const QString &name)
    {
        QProcessEnvironment environment = test::ownHome(root.filePath(name));
        environment.insert("BREVILOX_CONFIG", root.filePath("config.json"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(BREVILOX_APP, {});
    }

    // Launches the program and opens the update box through the tray's "Check for updates…".
    void launchWithTheUpdateBoxOpen(const QString &name)
    {
        const int itemsBefore = int(host.registeredItems().size());
        launch(name);
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.registeredItems().size() > itemsBefore; }, 15000))
            << "no tray item: " << QString::fromUtf8(program.readAll()).toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.entryId(QStringLiteral("Check for updates…")) >= 0; }, 10000));
        ASSERT_TRUE(host.clickEntry(QStringLiteral("Check for updates…")));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return !output("xdotool", {"search", "--onlyvisible", "--name", "new version of Brevilox"}).isEmpty();
        }, 10000)) << "no update box: " << QString::fromUtf8(program.readAll()).toStdString();
        QTest::qWait(300);
    }

    // Waits up to `ms` for the program to end; the time it took, or -1.
    qint64 endsWithin(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        if (program.state() == QProcess::NotRunning) {
            return 0; // it ended while the click's reply was awaited
        }
        return program.waitForFinished(ms) ? clock.elapsed() : -1;
    }

    QTemporaryDir root;
    StatusNotifierHost host;
    LoopbackHttpServer server;
    QProcess program;
};

TEST_F(QuitDesktopTest, TheTraysQuitEndsTheProgramWithTheUpdateBoxOpen)
{
    launchWithTheUpdateBoxOpen("tray");
    ASSERT_TRUE(host.clickEntry(QStringLiteral("Quit Brevilox"))) << host.labels().join(" | ").toStdString();
    EXPECT_GE(endsWithin(5000), 0) << "still running after the tray's Quit";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(QuitDesktopTest, SigtermEndsTheProgramWithTheUpdateBoxOpen)
{
    launchWithTheUpdateBoxOpen("sigterm");
    program.terminate();
    EXPECT_GE(endsWithin(5000), 0) << "still running after SIGTERM";
    // An ordinary end through the event loop (the settings' last save runs), not the signal's death.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
} // namespace brevilox
