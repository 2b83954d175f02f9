#pragma once

#include <QUrl>

namespace brevilox {

// Hands a "brevilox-auth:" callback to the sign-in attempt waiting for it. No attempt can wait in
// this build yet, so every callback is dropped; addresses are never logged (they carry tokens).
class AuthCallbackRouter {
public:
    static inline const QString kScheme = QStringLiteral("brevilox-auth");

    // True when a pending attempt took the URL; false when it was dropped (another scheme, or
    // nothing pending).
    bool route(const QUrl &url);
    int droppedCount() const { return m_dropped; }

private:
    int m_dropped = 0;
};

} // namespace brevilox
