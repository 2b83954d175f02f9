/*
 * Creates a throwaway gnome-keyring collection for a test through the session bus's Secret
 * Service, makes it the "default" alias, and lets the test lock and unlock it without a prompt.
 * The constructor opens a plain session first, because master() wraps the password in a secret
 * tied to m_session. It records the current default alias before replacing it, so the destructor
 * can put it back before unlocking and deleting the collection. Standard Service calls go through
 * service(), which records a non-fatal test failure for any reply that is not a normal reply.
 */
#include "PasswordCollection.h"

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QList>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace brevilox::test {

QDBusArgument &operator<<(QDBusArgument &argument, const ServiceSecret &secret)
{
    // Marshals as the struct (oayays) in field order; the reader below must extract the fields in
    // exactly this order.
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ServiceSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

PasswordCollection::PasswordCollection()
{
    // Both types must be registered before any call below wraps them in a QVariant, or QtDBus
    // cannot marshal them.
    qDBusRegisterMetaType<ServiceSecret>();
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    // The "plain" algorithm takes an empty variant input and sends secrets unencrypted; the reply
    // carries the algorithm's output first and the session path second.
    const QDBusMessage opened = service("OpenSession", {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    m_session = qdbus_cast<QDBusObjectPath>(opened.arguments().value(1));
    // Read before SetAlias below overwrites the alias.
    m_previousDefault = qdbus_cast<QDBusObjectPath>(service("ReadAlias", {QStringLiteral("default")}).arguments().value(0));

    QDBusMessage create = QDBusMessage::createMethodCall(
        "org.freedesktop.secrets", "/org/freedesktop/secrets",
        "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "CreateWithMasterPassword");
    create << QVariantMap{{"org.freedesktop.Secret.Collection.Label", "brevilox locked test"}}
           << QVariant::fromValue(master());
    const QDBusMessage created = QDBusConnection::sessionBus().call(create);
    m_path = qdbus_cast<QDBusObjectPath>(created.arguments().value(0));
    // An empty path means creation failed; the service's error text is printed with the failure,
    // and construction still goes on.
    EXPECT_FALSE(m_path.path().isEmpty()) << created.errorMessage().toStdString();
    service("SetAlias", {QStringLiteral("default"), QVariant::fromValue(m_path)});
}

PasswordCollection::~PasswordCollection()
{
    if (!m_previousDefault.path().isEmpty()) {
        service("SetAlias", {QStringLiteral("default"), QVariant::fromValue(m_previousDefault)});
    }
    unlock();
    // Sent to the collection's own path on the Collection interface rather than through service(),
    // so its reply is not checked.
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        "org.freedesktop.secrets", m_path.path(), "org.freedesktop.Secret.Collection", "Delete"));
}

void PasswordCollection::lock()
{
    // Lock takes a list of objects; only this collection is passed, through the standard interface
    // rather than gnome-keyring's own.
    service("Lock", {QVariant::fromValue(QList<QDBusObjectPath>{m_path})});
}

void PasswordCollection::unlock()
{
    QDBusMessage unlock = QDBusMessage::createMethodCall(
        "org.freedesktop.secrets", "/org/freedesktop/secrets",
        "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword");
    // Uses the collection path and the same secret it was created with; the reply is not checked.
    unlock << QVariant::fromValue(m_path) << QVariant::fromValue(master());
    QDBusConnection::sessionBus().call(unlock);
}

ServiceSecret PasswordCollection::master() const
{
    // Requires m_session from the constructor; parameters stay empty because the plain algorithm
    // uses none.
    return {m_session, {}, "collection-password", "text/plain"};
}

QDBusMessage PasswordCollection::service(const char *method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                       "org.freedesktop.Secret.Service", method);
    call.setArguments(arguments);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    // The reply is returned even on error, so callers reading its arguments get default values.
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method << ": " << reply.errorMessage().toStdString();
    return reply;
}

} // namespace brevilox::test
