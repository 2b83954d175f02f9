/*
 * Checks the tray menu without a desktop. TrayMenu::items is tested as a pure function of a State.
 * A TrayMenu built over the harness's app model, a fake host watch and a TrayIcon is then driven
 * through the app, the session, the language and the scheduler, and read back from its QMenu
 * actions. Rows are found by the Role kept in each action's data, so only the checks about texts
 * depend on the texts. The fake watch decides when an icon is made; until a test registers a host,
 * trayIcon() stays null.
 */
#include "shell/tray/TrayMenu.h"

#include "shell/lifecycle/AppModelHarness.h"
#include "shell/signin/LoginWindowController.h"
#include "shell/settings/SettingsWindowController.h"
#include "shell/lifecycle/SetupWindowController.h"
#include "shell/lifecycle/SoftwareUpdates.h"
#include "shell/tray/TrayIcon.h"
#include "fakes/FakeTrayHostWatch.h"
#include "fakes/FakeUpdateChecker.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

#include <algorithm>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

namespace brevilox::test {
namespace {

using Role = TrayMenu::Role;

// Reduces items to their roles, so a case checks which rows are there and in what order, without
// the texts.
QList<Role> roles(const QList<TrayMenu::Item> &items)
{
    QList<Role> list;
    for (const TrayMenu::Item &item : items) {
        list << item.role;
    }
    return list;
}

TEST(TrayMenuItemsTest, ItemsArePresentOrAbsentByState)
{
    constexpr Role sep = Role::Separator;
    struct Case {
        const char *name;
        TrayMenu::State state;
        QList<Role> expected;
    };
    TrayMenu::State fresh; // before start: nothing completed, nobody signed in, hotkey not registered
    TrayMenu::State settled{true, true, QStringLiteral("ada@example.com"), QStringLiteral("Ctrl+Alt+M"), true, true,
                            false};
    // Each variant changes one field of settled, so its expected list differs from settled's only
    // in the rows that field drives.
    TrayMenu::State noEmail = settled;
    noEmail.email.reset();
    TrayMenu::State withUpdater = settled;
    withUpdater.hasUpdater = true;
    TrayMenu::State signedOut = settled;
    signedOut.isAuthenticated = false;
    // Against settled: fresh adds FinishSetup with its separator, HotkeyTaken, AllowAccessibility
    // and SignIn, and has no SignedInAs; noEmail drops only SignedInAs; withUpdater adds
    // CheckForUpdates between Settings and SignOut.
    const QList<Case> cases = {
        {"fresh", fresh,
         {Role::FinishSetup, sep, Role::Open, Role::HotkeyTaken, sep, Role::AllowAccessibility, Role::Settings,
          Role::SignIn, sep, Role::Quit}},
        {"settled", settled, {Role::SignedInAs, Role::Open, sep, Role::Settings, Role::SignOut, sep, Role::Quit}},
        {"signed in without e-mail", noEmail, {Role::Open, sep, Role::Settings, Role::SignOut, sep, Role::Quit}},
        {"with updater", withUpdater,
         {Role::SignedInAs, Role::Open, sep, Role::Settings, Role::CheckForUpdates, Role::SignOut, sep, Role::Quit}},
        // The e-mail row follows the identity user, not a stale address.
        {"signed out", signedOut, {Role::Open, sep, Role::Settings, Role::SignIn, sep, Role::Quit}},
    };
    for (const Case &c : cases) {
        // The case name goes into the failure message, so a failing list says which state produced
        // it.
        EXPECT_EQ(roles(TrayMenu::items(c.state)), c.expected) << c.name;
    }
}

TEST(TrayMenuItemsTest, TextsAndShortcuts)
{
    TrayMenu::State state{true, true, QStringLiteral("ada@example.com"), QStringLiteral("Ctrl+Alt+M"), false, false,
                          false};
    // An absent role read through byRole[] gives a default-constructed Item, whose checks then
    // fail on its text or flags.
    QMap<Role, TrayMenu::Item> byRole;
    for (const TrayMenu::Item &item : TrayMenu::items(state)) {
        byRole.insert(item.role, item);
    }
    EXPECT_EQ(byRole[Role::SignedInAs].text, QStringLiteral("Signed in as ada@example.com"));
    EXPECT_TRUE(byRole[Role::SignedInAs].isTextRow);
    EXPECT_EQ(byRole[Role::Open].text, QStringLiteral("Open Brevilox (Ctrl+Alt+M)"));
    EXPECT_TRUE(byRole[Role::HotkeyTaken].isTextRow);
    EXPECT_EQ(byRole[Role::AllowAccessibility].text, QStringLiteral("Allow accessibility access…"));
    // QKeySequence::toString gives the portable form, so these hold whatever the platform's native
    // shortcut text is.
    EXPECT_EQ(byRole[Role::Settings].shortcut.toString(), QStringLiteral("Ctrl+,"));
    EXPECT_EQ(byRole[Role::Quit].shortcut.toString(), QStringLiteral("Ctrl+Q"));
    // Open shows the hotkey only in its text; a menu shortcut on it would duplicate the global
    // hotkey.
    EXPECT_TRUE(byRole[Role::Open].shortcut.isEmpty());
}

class TrayMenuTest : public ::testing::Test, public AppModelHarness {
protected:
    // Separators come out as "-", the same form the desktop test builds from the exported menu.
    QStringList menuTexts()
    {
        QStringList texts;
        for (QAction *action : tray.menu().actions()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return texts;
    }
    // Null when no non-separator action carries the role, which the tests use to assert that a row
    // is gone.
    QAction *action(Role role)
    {
        for (QAction *action : tray.menu().actions()) {
            if (!action->isSeparator() && action->data().toInt() == int(role)) {
                return action;
            }
        }
        return nullptr;
    }

    // Declaration order matters: members are built in this order, and icon and tray hold
    // references to the ones above them; the AppModelHarness base, built first, supplies app(),
    // auth, languages and gate.
    FakeTrayHostWatch hosts;
    TrayIcon icon{hosts};
    TrayMenu tray{icon, app(), auth, languages, gate};
};

TEST_F(TrayMenuTest, MenuFollowsTheCoordinatorTheSessionAndTheLanguage)
{
    EXPECT_EQ(menuTexts().first(), QStringLiteral("Finish setting up…"));
    ASSERT_NE(action(Role::HotkeyTaken), nullptr);
    EXPECT_FALSE(action(Role::HotkeyTaken)->isEnabled()) << "an inert row";

    app().markSetupCompleted();
    // Completing setup removes both FinishSetup and the separator after it, so Open leads.
    EXPECT_EQ(menuTexts().first(), QStringLiteral("Open Brevilox (Ctrl+Alt+M)")) << "no leading separator";

    // Signed in: the identity user and their backend session.
    identity.setUser(IdentityClient::User{QStringLiteral("uid-1"), QStringLiteral("ada@example.com"), std::nullopt});
    // Lets the identity change reach the menu before it is read.
    QCoreApplication::processEvents();
    EXPECT_NE(action(Role::SignIn), nullptr) << "the identity user alone is not signed in";
    // Signed in needs the backend session as well: the stored logged-in flag plus restoreSession,
    // run to its end, makes SignOut replace SignIn and puts the e-mail row first.
    defaults.setLoggedIn(true);
    QCoro::waitFor(auth.restoreSession());
    EXPECT_NE(action(Role::SignOut), nullptr);
    EXPECT_EQ(action(Role::SignIn), nullptr);
    EXPECT_EQ(menuTexts().first(), QStringLiteral("Signed in as ada@example.com"));

    // Trust is set before start, so starting leaves neither the accessibility row nor the
    // taken-hotkey row.
    accessibility.trusted = true;
    app().start();
    EXPECT_EQ(action(Role::AllowAccessibility), nullptr);
    EXPECT_EQ(action(Role::HotkeyTaken), nullptr);

    app().updateShortcut(
        HotkeyManager::Shortcut{Qt::Key_Space, Qt::AltModifier | Qt::MetaModifier, QStringLiteral("⌥⌘Space")});
    // The text takes Qt's portable form of the key and modifiers, not the shortcut's own display
    // string.
    EXPECT_EQ(action(Role::Open)->text(), QStringLiteral("Open Brevilox (Alt+Super+Space)"));

    languages.setLanguage(QStringLiteral("de"));
    // A language change retranslates the rows the menu already has.
    EXPECT_EQ(action(Role::Quit)->text(), QStringLiteral("Brevilox beenden"));
}

TEST_F(TrayMenuTest, ItemsReachTheirTargets)
{
    int quits = 0;
    int setupShows = 0;
    // Replaces the real quit, so triggering Quit only counts and the test process keeps running.
    tray.setQuitAction([&] { ++quits; });
    QObject::connect(&app().setupController(), &SetupWindowController::showRequested, [&] { ++setupShows; });
    // The app is still fresh here, so FinishSetup, SignIn and AllowAccessibility all exist to be
    // triggered.
    action(Role::FinishSetup)->trigger();
    EXPECT_EQ(setupShows, 1);
    action(Role::Settings)->trigger();
    EXPECT_EQ(app().settingsController().showCount(), 1);
    action(Role::SignIn)->trigger();
    EXPECT_EQ(app().loginController().showCount(), 1);
    action(Role::AllowAccessibility)->trigger();
    EXPECT_EQ(accessibility.trustRequests, 1);
    action(Role::Open)->trigger();
    // Open starts the first panel session.
    EXPECT_EQ(app().panelController().sessionID(), 1u);
    action(Role::Quit)->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(tray.trayIcon(), nullptr) << "no tray host here; the app runs on without an icon";
}

TEST_F(TrayMenuTest, TheIconIsMadeOnlyOnceAHostIsThere)
{
    EXPECT_EQ(tray.trayIcon(), nullptr);
    // The watcher's signal alone makes no icon: the watch must report a registered host.
    emit hosts.hostMayHaveRegistered(); // the watcher came, without a host yet
    EXPECT_EQ(tray.trayIcon(), nullptr);
    hosts.setHostRegistered(true);
    ASSERT_NE(tray.trayIcon(), nullptr);
    QSystemTrayIcon *icon = tray.trayIcon();
    EXPECT_EQ(icon->contextMenu(), &tray.menu());
    // questions counts the watch's queries; none after the icon exists shows the menu stops
    // asking.
    const int asked = hosts.questions;
    hosts.setHostRegistered(true); // a second host: the one icon stays
    EXPECT_EQ(tray.trayIcon(), icon);
    EXPECT_EQ(hosts.questions, asked) << "nothing asks about trays once the icon exists";
}

} // namespace
} // namespace brevilox::test

namespace brevilox::test {
namespace {

// Uses its own harness rather than the fixture, so updaterFactory is set before app().start()
// makes the updater.
TEST(TrayMenuUpdatesTest, CheckForUpdatesComesWithTheCoordinatorsStartAndStartsAUserCheck)
{
    AppModelHarness harness;
    FakeUpdateChecker checker;
    QStringList shown;
    SoftwareUpdates::Presenter presenter{[&] { shown << "activate"; },
                                         [&](const QString &, const QString &, const std::optional<QUrl> &) {
                                             shown << "dialog";
                                         },
                                         [&](const QString &, const QString &) { shown << "tray"; }};
    harness.updaterFactory = [&] {
        return std::make_unique<SoftwareUpdates>(checker, harness.scheduler, QStringLiteral("1.0.0"), presenter);
    };
    FakeTrayHostWatch hosts;
    TrayIcon icon{hosts};
    TrayMenu tray{icon, harness.app(), harness.auth, harness.languages, harness.gate};
    const auto hasItem = [&tray] {
        return std::ranges::any_of(tray.menu().actions(),
                                   [](QAction *a) { return a->data().toInt() == int(Role::CheckForUpdates); });
    };
    // Under the test host start() never runs: no checker, no item.
    EXPECT_EQ(harness.app().updater(), nullptr);
    EXPECT_FALSE(hasItem());

    harness.app().start();
    ASSERT_NE(harness.app().updater(), nullptr);
    ASSERT_TRUE(hasItem());
    // Triggering by role is the same path a click on the row takes.
    tray.trigger(Role::CheckForUpdates);
    checker.settle(UpdateChecker::Outcome::Kind::UpToDate, "1.0.0");
    // An up-to-date result from a check the user asked for activates the app and shows a dialog,
    // not the tray notice.
    EXPECT_EQ(shown, (QStringList{"activate", "dialog"}));
}

TEST_F(TrayMenuTest, UnchangedAnnouncementsKeepTheMenusItems)
{
    app().start(); // untrusted: the trust poll ticks every 2 s
    const QList<QAction *> before = tray.menu().actions();
    ASSERT_FALSE(before.isEmpty());
    // A QPointer goes null if its action is deleted, which catches a rebuild even if new actions
    // reused the old addresses.
    QPointer<QAction> first = before.first();
    // Ten seconds is five trust polls that find no change.
    scheduler.advance(std::chrono::seconds(10));
    emit auth.isAuthenticatedChanged(); // an announcement without a difference
    EXPECT_EQ(tray.menu().actions(), before) << "the same items, not rebuilt ones";
    EXPECT_FALSE(first.isNull());

    accessibility.trusted = true;
    // One more poll, now trusted, is a real change.
    scheduler.advance(std::chrono::seconds(2));
    EXPECT_EQ(action(Role::AllowAccessibility), nullptr) << "a real change still rebuilds";
}

} // namespace
} // namespace brevilox::test
