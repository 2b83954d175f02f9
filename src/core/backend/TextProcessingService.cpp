/*
 * Sends one processing request and turns every failure into a ProcessingError. processText reads
 * the stored token, builds the body with requestBody, posts it through the transport and then
 * sorts the answer by status. A 2xx answer is decoded, 401 calls scheduleSessionEnd before
 * throwing, and 429 and every other status throw their own errors. The session end runs later on
 * the event loop in the static endSessionIfStillStored, which holds only the keychain and store
 * references, not the service.
 */
#include "core/backend/TextProcessingService.h"
#include "base/LogCategories.h"

#include "core/backend/BackendRequest.h"
#include "core/backend/ProcessingError.h"
#include "core/backend/ProcessingResponse.h"
#include "base/TransportError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QPointer>


namespace brevilox {

TextProcessingService::TextProcessingService(AppConfig config, DeviceManager &device, KeychainManager &keychain,
                                             UserDefaultsManager &defaults, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_device(device), m_keychain(keychain), m_defaults(defaults),
      m_transport(scheduler)
{
}

QJsonObject TextProcessingService::requestBody(const QString &command, const std::optional<QString> &parameter,
                                               const QString &text, const QList<TextModifier> &modifiers,
                                               bool isRetry, const std::optional<QString> &previousResult)
{
    QJsonObject body{{QStringLiteral("command"), command},
                     {QStringLiteral("originalText"), text},
                     {QStringLiteral("isRetry"), isRetry}};
    if (parameter) {
        body.insert(QStringLiteral("commandParameter"), *parameter);
    }
    if (previousResult && isRetry) {
        body.insert(QStringLiteral("previousResult"), *previousResult);
    }
    // Modifiers are written in list order, each through TextModifier::toJson.
    if (!modifiers.isEmpty()) {
        QJsonArray list;
        for (const TextModifier &modifier : modifiers) {
            list.append(modifier.toJson());
        }
        body.insert(QStringLiteral("modifiers"), list);
    }
    return body;
}

QCoro::Task<QString> TextProcessingService::processText(QString command, std::optional<QString> parameter,
                                                        QString text, QList<TextModifier> modifiers, bool isRetry,
                                                        std::optional<QString> previousResult,
                                                        CancellationToken cancel)
{
    // The guarded pointer lets the coroutine see that the service was destroyed while it was
    // suspended at a co_await, after which its members must not be used.
    QPointer<TextProcessingService> self(this);

    // Only the stored token counts here, not the signed-in mark.
    const std::optional<QString> token = co_await m_keychain.getToken();
    // A destroyed service is reported as a cancelled transport error wrapped in networkError, the
    // same outward shape as a cancelled request.
    if (!self) {
        throw ProcessingError::networkError(std::make_exception_ptr(TransportError(TransportError::Kind::Cancelled)));
    }
    if (!token) {
        throw ProcessingError::notAuthenticated();
    }

    const QByteArray body =
        QJsonDocument(requestBody(command, parameter, text, modifiers, isRetry, previousResult)).toJson(QJsonDocument::Compact);

    BackendResponse response;
    // Building the request and posting it share one catch, so anything either throws reaches the
    // caller as networkError carrying the original exception.
    try {
        const QNetworkRequest request = BackendRequest::make(m_config, m_device, kPath, *token);
        response = co_await m_transport.post(request, body, cancel);
    } catch (...) {
        throw ProcessingError::networkError(std::current_exception());
    }

    // Any status from 200 to 299 counts as success. Within it an "error" key wins over "result": a
    // body with both throws processingFailed, and a body with neither throws invalidResponse.
    if (response.status >= 200 && response.status <= 299) {
        ProcessingResponse answer;
        // A body that does not decode is reported as networkError, not invalidResponse.
        try {
            answer = ProcessingResponse::decode(response.body);
        } catch (...) {
            throw ProcessingError::networkError(std::current_exception());
        }
        if (answer.error) {
            throw ProcessingError::processingFailed(*answer.error);
        }
        if (answer.result) {
            co_return *answer.result;
        }
        throw ProcessingError::invalidResponse();
    }
    // The token that was sent is passed on so the later clean-up can tell whether it is still the
    // stored one. self is checked again because the service may have gone during the post.
    if (response.status == 401) {
        if (self) {
            self->scheduleSessionEnd(*token);
        }
        throw ProcessingError::notAuthenticated();
    }
    if (response.status == 429) {
        throw ProcessingError::rateLimited();
    }
    // Every other status, for example 404 or 500, ends here.
    throw ProcessingError::invalidResponse();
}

void TextProcessingService::scheduleSessionEnd(QString sentToken)
{
    // The keychain and the store live for the whole run; the clean-up does not need this service.
    KeychainManager &keychain = m_keychain;
    UserDefaultsManager &defaults = m_defaults;
    // The call is queued on this object, so the lambda runs only after processText has thrown. Qt
    // drops the queued call if this service is destroyed before the event loop reaches it.
    QMetaObject::invokeMethod(
        this,
        [&keychain, &defaults, sentToken = std::move(sentToken)] {
            endSessionIfStillStored(keychain, defaults, sentToken);
        },
        Qt::QueuedConnection);
}

QCoro::Task<> TextProcessingService::endSessionIfStillStored(KeychainManager &keychain, UserDefaultsManager &defaults,
                                                             QString sentToken)
{
    try {
        const std::optional<QString> stored = co_await keychain.getToken();
        // An empty stored optional never equals the sent token, so nothing stored also returns
        // here.
        if (stored != sentToken) {
            co_return; // signed out, or a new session was opened since the request went out
        }
        // The token is deleted before the session mark is cleared; if the delete throws, the mark
        // stays and the failure is only logged.
        co_await keychain.deleteToken();
        defaults.clearSession();
    } catch (const std::exception &error) {
        qCWarning(lcCore).noquote() << "⚠️ TextProcessingService: ending the session failed:" << error.what();
    }
}

} // namespace brevilox
