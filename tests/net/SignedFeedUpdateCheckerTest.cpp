/*
 * Tests a checker that downloads a JSON feed and its detached Ed25519 signature from a loopback
 * HTTP server and compares the feed's version with the running one. Each test gets a freshly
 * generated key; publish() serves the feed and its signature under two fixed paths. check() builds
 * a new checker from the server address, the key's public half and a current version, then pumps
 * the Qt event loop for up to five seconds until the task's probe reports done. The tests vary the
 * feed's version, the signature bytes, the feed's size and the configuration, and assert only the
 * resulting outcome kind and, for updates, its version and page.
 */
#include "net/SignedFeedUpdateChecker.h"

#include "CoroutineTestHelpers.h"
#include "LoopbackHttpServer.h"
#include "ManualScheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <openssl/evp.h>

namespace brevilox::test {
namespace {

using Kind = UpdateChecker::Outcome::Kind;

// A signing key made for the test: its public half as the app is configured with it.
class SigningKey {
public:
    SigningKey()
    {
        // Every instance generates its own Ed25519 pair, so a second SigningKey signs in a way the
        // first key's public half does not accept; the context is needed only for generation and
        // is freed at once.
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &m_key);
        EVP_PKEY_CTX_free(context);
    }
    ~SigningKey() { EVP_PKEY_free(m_key); }

    QString publicKeyBase64() const
    {
        // An Ed25519 public key is 32 raw bytes, which Base64 turns into 44 characters; this is
        // the form the checker is configured with.
        QByteArray raw(32, '\0');
        std::size_t length = 32;
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char *>(raw.data()), &length);
        return QString::fromLatin1(raw.toBase64());
    }
    QByteArray signBase64(const QByteArray &message) const
    {
        // An Ed25519 signature is 64 bytes (88 Base64 characters); signing is one-shot with no
        // digest named, because Ed25519 hashes the message itself.
        QByteArray signature(64, '\0');
        std::size_t length = 64;
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()), std::size_t(message.size()));
        EVP_MD_CTX_free(context);
        return signature.toBase64();
    }

private:
    EVP_PKEY *m_key = nullptr;
};

class SignedFeedUpdateCheckerTest : public ::testing::Test {
protected:
    // The signature is served at this same path with ".sig" appended, and publish() keeps both
    // paths in step.
    QString feedAddress() const { return server.baseUrl().toString() + "/feed.json"; }
    void publish(const QByteArray &feed, const QByteArray &signature)
    {
        server.setDefault("/feed.json", LoopbackHttpServer::Response::json(200, feed));
        server.setDefault("/feed.json.sig", LoopbackHttpServer::Response::json(200, signature));
    }
    UpdateChecker::Outcome check(const QString &currentVersion = QStringLiteral("1.2.0"))
    {
        // A new checker per call, so nothing from an earlier check carries over; the default 1.2.0
        // is the version every version case is compared against.
        SignedFeedUpdateChecker checker(feedAddress(), key.publicKeyBase64(), currentVersion, scheduler);
        EXPECT_TRUE(checker.isConfigured());
        TaskProbe<UpdateChecker::Outcome> probe(checker.check());
        // The request crosses a real loopback socket, so events must be processed; the deadline
        // keeps a stuck task from hanging the suite.
        const QDeadlineTimer deadline(5000);
        while (!probe.done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_TRUE(probe.done() && !probe.threw());
        // A task that is unfinished or threw has already failed the expectation above; a default
        // Outcome lets the caller's checks still run.
        return probe.done() && !probe.threw() ? probe.value() : UpdateChecker::Outcome{};
    }

    SigningKey key;
    ManualScheduler scheduler;
    LoopbackHttpServer server;
};

TEST_F(SignedFeedUpdateCheckerTest, OnlyAStrictlyNewerSignedVersionIsAnUpdate)
{
    struct Case {
        const char *feedVersion;
        Kind expected;
    };
    // Components compare as numbers: 1.10 is newer than 1.2.0 because 10 > 2, and neither 1.2 nor
    // 1.2.0 is newer than 1.2.0; a "-beta" suffix or an empty version is a failure, not "up to
    // date".
    for (const Case &c : {Case{"1.3.0", Kind::UpdateAvailable}, Case{"1.10", Kind::UpdateAvailable},
                          Case{"1.2.0", Kind::UpToDate}, Case{"1.2", Kind::UpToDate}, Case{"1.1.9", Kind::UpToDate},
                          Case{"1.3.0-beta", Kind::Failed}, Case{"", Kind::Failed}}) {
        SCOPED_TRACE(c.feedVersion);
        const QByteArray feed =
            QByteArray(R"({"version":")") + c.feedVersion + R"(","page":"https://brevilox.com/releases"})";
        // Each case signs its own bytes, so only the version differs from case to case.
        publish(feed, key.signBase64(feed));
        const UpdateChecker::Outcome outcome = check();
        EXPECT_EQ(outcome.kind, c.expected);
        if (c.expected == Kind::UpdateAvailable) {
            EXPECT_EQ(outcome.version, c.feedVersion);
            EXPECT_EQ(outcome.page, QUrl("https://brevilox.com/releases"));
        }
    }
}

TEST_F(SignedFeedUpdateCheckerTest, AFeedIsReadOnlyWithAValidSignatureOfItsExactBytes)
{
    const QByteArray feed = R"({"version":"9.0.0"})";
    SigningKey otherKey;
    struct Case {
        const char *name;
        LoopbackHttpServer::Response signature;
    };
    // One character changed: a signature of these bytes is a correct signature, but of different
    // bytes.
    QByteArray tampered = feed;
    tampered.replace("9.0.0", "9.0.1");
    // "too short" is 32 bytes where a signature needs 64; "oversized" is 4096 bytes of body, far
    // more than 88 Base64 characters.
    const QList<Case> cases{
        {"signed by another key", LoopbackHttpServer::Response::json(200, otherKey.signBase64(feed))},
        {"signature of other bytes", LoopbackHttpServer::Response::json(200, key.signBase64(tampered))},
        {"not base64", LoopbackHttpServer::Response::json(200, "not a signature!")},
        {"too short", LoopbackHttpServer::Response::json(200, QByteArray(32, 'A').toBase64())},
        {"missing", LoopbackHttpServer::Response::json(404, "")},
        {"oversized", LoopbackHttpServer::Response::json(200, QByteArray(4096, 'A'))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.setDefault("/feed.json", LoopbackHttpServer::Response::json(200, feed));
        server.setDefault("/feed.json.sig", c.signature);
        EXPECT_EQ(check().kind, Kind::Failed);
    }
    // The same feed signed correctly with a trailing newline passes, and 9.0.0 is newer than the
    // default 1.2.0.
    publish(feed, key.signBase64(feed) + "\n"); // a trailing line break is fine
    EXPECT_EQ(check().kind, Kind::UpdateAvailable);
}

TEST_F(SignedFeedUpdateCheckerTest, AnOversizedFeedIsDropped)
{
    // The padding alone is kMaxFeedBytes long, so the JSON around it pushes the feed over the
    // limit; because the signature is valid, only the size can make this fail.
    const QByteArray feed = R"({"version":"9.0.0","padding":")" + QByteArray(SignedFeedUpdateChecker::kMaxFeedBytes, 'x') + "\"}";
    publish(feed, key.signBase64(feed));
    EXPECT_EQ(check().kind, Kind::Failed);
}

TEST_F(SignedFeedUpdateCheckerTest, ConfiguredOnlyWithASecureFeedAndAValidKey)
{
    const QString goodKey = key.publicKeyBase64();
    struct Case {
        QString feed;
        QString publicKey;
        bool configured;
    };
    // Only an https feed together with a key that decodes to 32 bytes configures the checker; 31
    // bytes is one short, and blank or whitespace-only fields fail.
    const QList<Case> cases{
        {"https://updates.example.com/feed.json", goodKey, true},
        {"http://updates.example.com/feed.json", goodKey, false},
        {"   ", goodKey, false},
        {"", goodKey, false},
        {"https://updates.example.com/feed.json", " \t", false},
        {"https://updates.example.com/feed.json", "", false},
        {"https://updates.example.com/feed.json", QString::fromLatin1(QByteArray(31, 'k').toBase64()), false},
        {"https://updates.example.com/feed.json", "not base64 at all", false},
    };
    for (const Case &c : cases) {
        SignedFeedUpdateChecker checker(c.feed, c.publicKey, QStringLiteral("1.0.0"), scheduler);
        EXPECT_EQ(checker.isConfigured(), c.configured) << c.feed.toStdString() << " / " << c.publicKey.toStdString();
    }
}

} // namespace
} // namespace brevilox::test
