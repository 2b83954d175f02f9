#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace brevilox {

// Hands a sign-in callback address ("brevilox-auth:...", forwarded by a second launch of the app
// over the single-instance channel) to the pending web sign-in attempt whose state it carries.
// An attempt registers under its state and takes one callback: the router forgets it before
// calling it. Addresses are outside input and never logged (they carry tokens). UI thread only.
class AuthCallbackRouter final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QUrl &callback)>;

    static inline const QString kScheme = QStringLiteral("brevilox-auth");

    explicit AuthCallbackRouter(QObject *parent = nullptr);

    // False (and nothing registered) when `state` is empty or already has a pending attempt.
    bool registerAttempt(const QString &state, Handler handler);
    // Forgets the attempt of `state`, if any.
    void unregisterAttempt(const QString &state);
    int pendingCount() const { return static_cast<int>(m_pending.size()); }

    // Delivers `url` to the attempt named by its first "state" query item. False, and the address is
    // dropped, when it is not a "brevilox-auth" address or no pending attempt has that state.
    bool deliver(const QUrl &url);

private:
    QHash<QString, Handler> m_pending;
};

} // namespace brevilox
