#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>

namespace brevilox::test {

// Makes `server` answer TLS with `certificate` and its P-256 `key`, both PEM.
inline void serveTls(QSslServer &server, const char *certificate, const char *key)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(QByteArray(certificate)));
    config.setPrivateKey(QSslKey(QByteArray(key), QSsl::Ec));
    server.setSslConfiguration(config);
}

// While it lives, `certificate` (PEM) is trusted as if the system vouched for it; the default
// configuration it changed is put back after, whatever the test did in between.
class TrustingCertificate {
public:
    explicit TrustingCertificate(const char *certificate)
    {
        QSslConfiguration trusting = m_before;
        trusting.addCaCertificate(QSslCertificate(QByteArray(certificate)));
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustingCertificate() { QSslConfiguration::setDefaultConfiguration(m_before); }
    TrustingCertificate(const TrustingCertificate &) = delete;
    TrustingCertificate &operator=(const TrustingCertificate &) = delete;

private:
    const QSslConfiguration m_before = QSslConfiguration::defaultConfiguration();
};

} // namespace brevilox::test
