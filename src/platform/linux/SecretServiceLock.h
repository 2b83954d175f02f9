#pragma once

#include <QCoro/QCoroTask>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>

namespace brevilox {

// The Secret Service's locked state, asked over D-Bus, because a locked collection looks like an
// empty one through the keychain library: a read finds nothing and a delete deletes nothing.
// Items are those QtKeychain stores: attributes "server" (the service) and "user" (the account).
// It never opens an unlock prompt: a prompt left unanswered could unlock the keyring long after
// the operation timed out and let it land late, and dismissing prompts while the prompter starts
// up crashes gnome-keyring. The user unlocks the keyring the desktop's way; our message says so.
class SecretServiceLock final : public QObject {
    Q_OBJECT
public:
    enum class State {
        Unlocked, // the collection that holds the item is open
        Partly,   // copies are in open and in locked collections: the open ones answer, a delete misses some
        NoItem,   // no item matches, and the default collection (where it would go) is open
        Locked,   // it is Locked: nothing can be said about the item
        Absent,   // no Secret Service at all: nothing answers the name (or there is no session bus)
        Unknown,  // the Secret Service did not answer as expected: let the library report
    };

    explicit SecretServiceLock(QObject *parent = nullptr);

    // Whether the keychain library keeps its items in the Secret Service, so that what it tells
    // is true of them. On a KDE session the library prefers KWallet, which the Secret Service
    // does not see: there it alone can say what is stored (read from the given environment).
    static bool speaksForTheLibrary(const QProcessEnvironment &environment);

    // The state of the collection holding the item, or, when no item matches, of the default
    // collection (where a new item goes, and where a locked one may hide from searches): locked,
    // or open, which then means that there is no such item.
    QCoro::Task<State> stateOf(QString service, QString account);

private:
    QCoro::Task<QDBusMessage> call(QDBusMessage message);
    QCoro::Task<State> lockedProperty(QDBusObjectPath collection);
};

} // namespace brevilox
