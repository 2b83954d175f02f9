#pragma once

// A keyring collection of the desktop session's gnome-keyring that a test can lock and unlock.
#include <QByteArray>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMetaType>
#include <QString>
#include <QVariantList>

namespace brevilox::test {

// The Secret Service's secret struct (oayays), to hand gnome-keyring a collection's password.
struct ServiceSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ServiceSecret &secret);
const QDBusArgument &operator>>(const QDBusArgument &argument, ServiceSecret &secret);

// A keyring collection of its own, created with a password and made the default one (where new
// items go) for the test's duration; gnome-keyring's own interface creates and unlocks it without
// a prompt. Restores the previous default and deletes the collection at the end.
class PasswordCollection {
public:
    PasswordCollection();
    ~PasswordCollection();
    PasswordCollection(const PasswordCollection &) = delete;
    PasswordCollection &operator=(const PasswordCollection &) = delete;

    void lock();
    void unlock();

private:
    ServiceSecret master() const;
    static QDBusMessage service(const char *method, const QVariantList &arguments);

    QDBusObjectPath m_session;
    QDBusObjectPath m_previousDefault;
    QDBusObjectPath m_path;
};

} // namespace brevilox::test

Q_DECLARE_METATYPE(brevilox::test::ServiceSecret)
