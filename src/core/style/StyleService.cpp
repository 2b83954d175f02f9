/*
 * Keeps the user's style preferences in memory, tied to the account they were assigned under, and
 * saves edited ones to the backend. The constructor loads the stored preferences and takes the
 * current user, if any, as their owner. Identity changes arrive queued in followUser, which
 * empties the preferences only when a different account replaces a known owner. save checks for a
 * signed-in user, awaits an ID token, and posts the compact JSON from requestBody. It then stores
 * the result and publishes it through setPreferences, which also hands ownership to whoever is
 * signed in at that moment.
 */
#include "core/style/StyleService.h"

#include "core/auth/AuthError.h"
#include "core/backend/BackendRequest.h"
#include "core/backend/NetworkError.h"
#include "base/TransportError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <utility>

namespace brevilox {
namespace {

// An absent list becomes an empty array, so each of the three option keys always carries an array
// and never null.
QJsonArray optionList(const std::optional<QList<ModifierOption>> &options)
{
    QJsonArray array;
    for (const ModifierOption &option : options.value_or(QList<ModifierOption>())) {
        array.append(option.toJson());
    }
    return array;
}

} // namespace

StyleService::StyleService(UserDefaultsManager &defaults, IdentityClient &identity, AppConfig config,
                           DeviceManager &device, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_identity(identity)
    , m_config(std::move(config))
    , m_device(device)
    , m_transport(scheduler)
    , m_preferences(defaults.stylePreferences().value_or(StylePreferences()))
{
    // With no user reported yet the owner stays empty, so the first account that signs in adopts
    // the stored preferences instead of clearing them.
    if (const std::optional<IdentityClient::User> user = m_identity.currentUser()) {
        m_owner = user->uid;
    }
    // The client may report from any thread: applied on this one, in order.
    connect(&m_identity, &IdentityClient::userChanged, this, &StyleService::followUser, Qt::QueuedConnection);
}

void StyleService::setPreferences(const StylePreferences &preferences)
{
    const std::optional<IdentityClient::User> user = m_identity.currentUser();
    // Ownership follows whoever is signed in at assignment time; with nobody signed in it is
    // cleared, and the next sign-in keeps these preferences.
    m_owner = user ? std::optional<QString>(user->uid) : std::nullopt;
    m_preferences = preferences;
    emit preferencesChanged();
}

void StyleService::followUser(const std::optional<IdentityClient::User> &user)
{
    if (!user) {
        return; // a sign-out keeps them
    }
    // Records the new owner and returns the old one in one step, so the owner is updated even on
    // the early returns below.
    const std::optional<QString> previous = std::exchange(m_owner, user->uid);
    // Example: owner none, "a" signs in → owner "a", preferences kept; "a" again → kept; then "b"
    // → previous "a" differs, so they are cleared.
    if (!previous || *previous == user->uid) {
        return;
    }
    // Another account: its session may bring no preferences at all, and the previous account's
    // must not stand in for them.
    m_preferences = StylePreferences();
    emit preferencesChanged();
}

QJsonObject StyleService::requestBody(const StylePreferences &preferences)
{
    return QJsonObject{
        {QStringLiteral("gender"), preferences.gender ? QJsonValue(*preferences.gender) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("tone"), optionList(preferences.tone)},
        {QStringLiteral("format"), optionList(preferences.format)},
        {QStringLiteral("recipient"), optionList(preferences.recipient)},
        {QStringLiteral("translate"), preferences.translate ? QJsonValue(QJsonArray::fromStringList(*preferences.translate))
                                                            : QJsonValue(QJsonValue::Null)},
    };
}

QCoro::Task<StylePreferences> StyleService::save(StylePreferences preferences)
{
    if (!m_identity.currentUser()) {
        throw AuthError::notAuthenticated();
    }
    // The QPointer turns null if the service is destroyed while the coroutine is suspended, so the
    // checks after each co_await stop before any member is touched.
    QPointer<StyleService> self(this);
    const QString idToken = co_await m_identity.idToken();
    if (!self) {
        throw TransportError(TransportError::Kind::Cancelled); // the service went away: nothing was saved
    }
    const QNetworkRequest request = BackendRequest::make(m_config, m_device, kPath, idToken);
    const QByteArray body = QJsonDocument(requestBody(preferences)).toJson(QJsonDocument::Compact);
    const BackendResponse response = co_await m_transport.post(request, body);
    if (!self) {
        throw TransportError(TransportError::Kind::Cancelled);
    }
    // The accepted range is inclusive: 204 counts as saved, while 199 or 300 throws with that
    // status.
    if (response.status < 200 || response.status > 299) {
        throw NetworkError::serverError(response.status);
    }

    // Falls back to what was sent when the body is not a JSON object, lacks the key, holds null,
    // or does not decode.
    StylePreferences result = preferences;
    const QJsonDocument answer = QJsonDocument::fromJson(response.body);
    if (answer.isObject()) {
        // An answer without usable preferences still means the save went through.
        const QJsonValue saved = answer.object().value(QStringLiteral("stylePreferences"));
        if (!saved.isUndefined() && !saved.isNull()) {
            if (auto decoded = StylePreferences::fromJson(saved)) {
                result = std::move(*decoded);
            }
        }
    }
    // Stored before publishing, and only after a 2xx answer; every earlier throw leaves both the
    // stored and in-memory preferences unchanged.
    m_defaults.setStylePreferences(result);
    setPreferences(result);
    co_return result;
}

} // namespace brevilox
