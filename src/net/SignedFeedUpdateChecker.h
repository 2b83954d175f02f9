#pragma once

#include "base/Scheduler.h"
#include "net/HttpTransport.h"
#include "platform/UpdateChecker.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <optional>

namespace brevilox {

// The update feed is a small JSON object, {"version": "1.4.0", "page": "https://…"}, published at
// the configured https address, with its detached Ed25519 signature (base64 of the 64 bytes, over
// the feed's exact bytes) at the same address followed by ".sig". The signature is verified with
// the configured public key (base64 of the 32 raw bytes) before the feed is parsed; a feed that
// does not verify is never read. Both documents are small, fetched without redirects and with a
// time-out. The checker only compares versions: it never downloads or runs anything.
class SignedFeedUpdateChecker final : public QObject, public UpdateChecker {
    Q_OBJECT
public:
    static constexpr qint64 kMaxFeedBytes = 64 * 1024;
    static constexpr qint64 kMaxSignatureBytes = 1024;
    static constexpr std::chrono::seconds kTimeout{30};

    // Configured only with an https feed address (http only to this machine, for development)
    // and a public key that decodes to a valid Ed25519 key.
    SignedFeedUpdateChecker(const QString &feedAddress, const QString &publicKey, QString currentVersion,
                            Scheduler &scheduler, QObject *parent = nullptr);

    bool isConfigured() const override { return m_feedUrl.has_value() && m_publicKey.has_value(); }
    QCoro::Task<Outcome> check() override;

    // The 32 raw bytes of a base64 Ed25519 public key, when it is one.
    static std::optional<QByteArray> decodePublicKey(const QString &text);
    // Whether `signature` (64 raw bytes) signs `message` under `publicKey` (32 raw bytes).
    static bool verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);
    // Dotted decimal versions ("1.10.2"); missing parts count as 0. Absent when not such a text.
    static std::optional<QList<quint64>> parseVersion(const QString &text);
    static bool isNewer(const QList<quint64> &candidate, const QList<quint64> &current);

private:
    std::optional<QUrl> m_feedUrl;
    std::optional<QByteArray> m_publicKey;
    QString m_currentVersion;
    HttpTransport m_http;
};

} // namespace brevilox
