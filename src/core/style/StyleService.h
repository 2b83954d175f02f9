#pragma once

#include "base/AppConfig.h"
#include "net/BackendTransport.h"
#include "core/backend/DeviceManager.h"
#include "core/style/StylePreferences.h"
#include "core/store/UserDefaultsManager.h"
#include "platform/IdentityClient.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace brevilox {

// Publishes the user's writing-style preferences to the style editor and saves edited ones to the
// backend ("/saveStylePreferences", bearer = the identity service's ID token).
//
// The preferences outlive a sign-out (until the next session opening or save), but they belong to
// the account they were assigned under: when another account signs in they become empty at once,
// so its editor never starts from (nor saves) the previous account's choices, even when its
// session brings none. The same account signing in again keeps them.
class StyleService final : public QObject {
    Q_OBJECT
public:
    static inline const QString kPath = QStringLiteral("/saveStylePreferences");

    // The preferences start as stored, or empty when none are.
    StyleService(UserDefaultsManager &defaults, IdentityClient &identity, AppConfig config, DeviceManager &device,
                 Scheduler &scheduler, QObject *parent = nullptr);

    StylePreferences preferences() const { return m_preferences; }
    // Published on every assignment (the session opening assigns what the backend sent). They
    // belong to the identity user signed in now (with none, to the next one that signs in).
    void setPreferences(const StylePreferences &preferences);

    // Sends the preferences and returns those now in force: the server's when its answer carries
    // them, else the ones sent. They are stored (with a new stamp) and published. Throws
    // AuthError::notAuthenticated without an identity user (nothing sent), the identity client's
    // or the transport's error unchanged, NetworkError::serverError(status) for a non-2xx answer;
    // nothing is stored or published then.
    QCoro::Task<StylePreferences> save(StylePreferences preferences);

    // The request body: exactly "gender", "tone", "format", "recipient", "translate"; absent
    // option lists are sent as [] and an absent gender or translate list as null.
    static QJsonObject requestBody(const StylePreferences &preferences);

signals:
    void preferencesChanged();

private:
    void followUser(const std::optional<IdentityClient::User> &user);

    UserDefaultsManager &m_defaults;
    IdentityClient &m_identity;
    AppConfig m_config;
    DeviceManager &m_device;
    BackendTransport m_transport;
    StylePreferences m_preferences;
    // The identity user the preferences belong to; none: the next user that signs in (the stored
    // ones at start are the stored session's, whose user the identity client may report later).
    std::optional<QString> m_owner;
};

} // namespace brevilox
