#pragma once

#include "base/AppConfig.h"
#include "net/BackendTransport.h"
#include "core/backend/DeviceManager.h"
#include "core/auth/KeychainManager.h"
#include "base/Scheduler.h"
#include "core/backend/TextProcessing.h"
#include "core/store/UserDefaultsManager.h"

#include <QJsonObject>
#include <QObject>

namespace brevilox {

// Sends text with a command to the backend's "/processText" on its own network manager, with the
// stored session token as bearer. A 401 ends the session that token belonged to.
class TextProcessingService final : public QObject, public TextProcessing {
    Q_OBJECT
public:
    static inline const QString kPath = QStringLiteral("/processText");

    TextProcessingService(AppConfig config, DeviceManager &device, KeychainManager &keychain,
                          UserDefaultsManager &defaults, Scheduler &scheduler, QObject *parent = nullptr);

    QCoro::Task<QString> processText(QString command, std::optional<QString> parameter, QString text,
                                     QList<TextModifier> modifiers, bool isRetry,
                                     std::optional<QString> previousResult,
                                     CancellationToken cancel = {}) override;

    // The request body: "command", "originalText" and "isRetry" always; "commandParameter" with a
    // sub-command; "previousResult" only on a retry that has one; "modifiers" only when not empty.
    static QJsonObject requestBody(const QString &command, const std::optional<QString> &parameter,
                                   const QString &text, const QList<TextModifier> &modifiers, bool isRetry,
                                   const std::optional<QString> &previousResult);

private:
    // Runs after the 401 has been thrown. A late 401 of an old request must not end a session
    // opened since, so only the token that was sent is removed, and only while it is still stored.
    void scheduleSessionEnd(QString sentToken);
    static QCoro::Task<> endSessionIfStillStored(KeychainManager &keychain, UserDefaultsManager &defaults,
                                                 QString sentToken);

    AppConfig m_config;
    DeviceManager &m_device;
    KeychainManager &m_keychain;
    UserDefaultsManager &m_defaults;
    BackendTransport m_transport;
};

} // namespace brevilox
