/*
 * Tells whether the Secret Service item for a service and account sits behind a lock, using only
 * asynchronous session-bus calls awaited in coroutines. stateOf searches for items by their
 * "server" and "user" attributes; the reply lists unlocked and locked matches separately. When
 * neither list has a match, it reads the "default" alias and asks that collection's Locked
 * property. Each call goes through call(), which turns a pending call into something a coroutine
 * can await. The constructor registers the D-Bus types before any map or path list is marshalled.
 */
#include "platform/linux/SecretServiceLock.h"

#include "base/Completion.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMap>

namespace brevilox {
namespace {

const QString kBusName = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kCollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
// The Secret Service's own calls answer at once (only prompts, which we never open, wait).
constexpr int kCallTimeoutMs = 5000;

using Attributes = QMap<QString, QString>;
using Paths = QList<QDBusObjectPath>;

void registerTypes()
{
    // A function-local static runs its initializer once per process, so the types are registered
    // only once however many instances exist.
    static const bool registered = [] {
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<Paths>();
        return true;
    }();
    Q_UNUSED(registered);
}

// Nobody owns the Secret Service's name and none can be started for it.
bool isAbsence(const QString &errorName)
{
    // Only these errors mean nobody serves the name. Any other error, such as a refusal or a
    // time-out, makes stateOf answer Unknown instead of Absent.
    static const QStringList absent{QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
                                    QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
                                    QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
                                    QStringLiteral("org.freedesktop.DBus.Error.Disconnected")};
    return absent.contains(errorName);
}

QDBusMessage serviceCall(const QString &method)
{
    return QDBusMessage::createMethodCall(kBusName, kServicePath, kServiceInterface, method);
}

} // namespace

SecretServiceLock::SecretServiceLock(QObject *parent) : QObject(parent)
{
    registerTypes();
}

bool SecretServiceLock::speaksForTheLibrary(const QProcessEnvironment &environment)
{
    // The library's own test for a KDE session, which then goes to KWallet when one answers.
    const QString session = environment.value(QStringLiteral("DESKTOP_SESSION"));
    // Any one of these environment values marks a KDE session.
    const bool kde = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")) == QLatin1String("KDE")
                     || session == QLatin1String("kde") || session == QLatin1String("kde4")
                     || !environment.value(QStringLiteral("KDE_FULL_SESSION")).isEmpty();
    return !kde;
}

QCoro::Task<QDBusMessage> SecretServiceLock::call(QDBusMessage message)
{
    Completion<QDBusMessage> done;
    // The watcher is a child of this object. Each call waits at most kCallTimeoutMs.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [done](QDBusPendingCallWatcher *finished) {
        // deleteLater only defers the deletion, so reading the reply on the next line still works.
        finished->deleteLater();
        done.complete(finished->reply());
    });
    QDBusMessage reply = co_await done;
    co_return reply;
}

QCoro::Task<SecretServiceLock::State> SecretServiceLock::lockedProperty(QDBusObjectPath collection)
{
    QDBusMessage get = QDBusMessage::createMethodCall(kBusName, collection.path(),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    // Properties.Get takes the interface and property name, and returns the value wrapped in a
    // variant; hence the QDBusVariant cast below.
    get << kCollectionInterface << QStringLiteral("Locked");
    const QDBusMessage reply = co_await call(get);
    // An error reply or an empty reply gives Unknown, which leaves the outcome for the library to
    // report.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        co_return State::Unknown;
    }
    const bool locked = qdbus_cast<QDBusVariant>(reply.arguments().at(0)).variant().toBool();
    co_return locked ? State::Locked : State::Unlocked;
}

QCoro::Task<SecretServiceLock::State> SecretServiceLock::stateOf(QString service, QString account)
{
    // No session bus counts as no Secret Service at all, not as an unexpected answer.
    if (!QDBusConnection::sessionBus().isConnected()) {
        co_return State::Absent;
    }
    QDBusMessage search = serviceCall(QStringLiteral("SearchItems"));
    // The attributes go out as a string-to-string map, which is why Attributes was registered.
    search << QVariant::fromValue(Attributes{{QStringLiteral("server"), service}, {QStringLiteral("user"), account}});
    const QDBusMessage found = co_await call(search);
    if (found.type() == QDBusMessage::ErrorMessage && isAbsence(found.errorName())) {
        co_return State::Absent;
    }
    // SearchItems answers with two path lists, unlocked first and then locked; fewer arguments
    // than that is not an answer we can read.
    if (found.type() != QDBusMessage::ReplyMessage || found.arguments().size() < 2) {
        co_return State::Unknown;
    }
    const Paths unlocked = qdbus_cast<Paths>(found.arguments().at(0));
    const Paths locked = qdbus_cast<Paths>(found.arguments().at(1));
    // Unlocked [a] with locked [] gives Unlocked; [a] with [b] gives Partly; [] with [b] gives
    // Locked (next branch).
    if (!unlocked.isEmpty()) {
        co_return locked.isEmpty() ? State::Unlocked : State::Partly;
    }
    if (!locked.isEmpty()) {
        co_return State::Locked;
    }

    // No match in either list: ask which collection a new item would go to, since a locked one may
    // hide its items from the search.
    QDBusMessage alias = serviceCall(QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    const QDBusMessage named = co_await call(alias);
    if (named.type() != QDBusMessage::ReplyMessage || named.arguments().isEmpty()) {
        co_return State::Unknown;
    }
    const QDBusObjectPath collection = qdbus_cast<QDBusObjectPath>(named.arguments().at(0));
    if (collection.path().isEmpty() || collection.path() == QLatin1String("/")) {
        co_return State::Unknown; // no default collection yet: the library creates one
    }
    const State state = co_await lockedProperty(collection);
    // An open default collection with no match means the item does not exist (NoItem). Locked and
    // Unknown pass through unchanged.
    co_return state == State::Unlocked ? State::NoItem : state;
}

} // namespace brevilox
