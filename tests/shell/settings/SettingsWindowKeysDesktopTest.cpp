// The settings and sign-in windows under real key presses (XTest, through xdotool): Tab walks the
// Style pane in reading order and stays inside an open sheet, Return presses a focused button as
// Space does, and Esc and Ctrl+W close the settings window.
#include "base/TimerScheduler.h"
#include "core/i18n/LanguageManager.h"
#include "core/i18n/Localization.h"
#include "fakes/FakeGoogleSignIn.h"
#include "fakes/FakeWebSignIn.h"
#include "shell/settings/SettingsPanesHarness.h"
#include "shell/settings/SettingsRootView.h"
#include "shell/signin/LoginView.h"
#include "shell/signin/LoginViewModel.h"
#include "shell/signin/LoginWindowController.h"
#include "shell/style/StyleEditor.h"
#include "shell/style/StyleOptionChip.h"
#include "shell/style/StyleOptionSheet.h"
#include "support/DesktopKeys.h"
#include "support/QtPrinters.h"
#include "support/SignInServices.h"

#include <QCoro/QCoroTask>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox {
namespace {

using Category = StyleModel::Category;

using test::describe;
using test::key;
using test::pressKey;

// Text as the user types it; it arrives a moment later: wait for it.
void type(const QString &text)
{
    ASSERT_TRUE(test::xdotool({"type", "--delay", "20", text}));
}

// Presses `name` and waits for the focus to move; where it went (where it was, should it stay).
QWidget *keyMovingFocus(const QString &name)
{
    QWidget *before = QApplication::focusWidget();
    pressKey(name);
    static_cast<void>(QTest::qWaitFor([&] { return QApplication::focusWidget() != before; }, 1000));
    return QApplication::focusWidget();
}

QStringList describeAll(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (const QWidget *widget : widgets) {
        names << describe(widget);
    }
    return names;
}

// The widgets Tab reaches from `start`, `count` presses in a row.
QList<QWidget *> tabWalk(QWidget *start, int count)
{
    start->setFocus(Qt::TabFocusReason);
    QList<QWidget *> reached;
    for (int i = 0; i < count; ++i) {
        reached << keyMovingFocus(QStringLiteral("Tab"));
    }
    return reached;
}

class SettingsWindowKeysDesktopTest : public ::testing::Test, protected test::SignInServices<TimerScheduler> {
protected:
    SettingsWindowKeysDesktopTest()
    {
        setActiveLocalizationTable(nullptr);
        // Signed in: the identity user with their backend session.
        identity.setUser(IdentityClient::User{"uid-1", QStringLiteral("ada@example.com"), QStringLiteral("Ada")});
        defaults.setLoggedIn(true);
        QCoro::waitFor(auth.restoreSession());
    }

    QWidget *showSettings(SettingsTab tab)
    {
        panes.settings.show(tab);
        QWidget *window = panes.settings.window();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }

    LanguageManager languages{defaults, QStringLiteral(":/"), {"en"}};
    test::SettingsPanesHarness<test::SignInServices<TimerScheduler>> panes{*this, languages};
};

TEST_F(SettingsWindowKeysDesktopTest, TheStylePaneReadsInOrderAndAnOpenSheetKeepsTheFocus)
{
    QWidget *window = showSettings(SettingsTab::Style);
    auto *editor = panes.settings.rootView()->pane(SettingsTab::Style)->findChild<StyleEditor *>();
    ASSERT_NE(editor, nullptr);
    editor->model().toggleOption(QStringLiteral("Casual"), Category::Tone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->revertButton()->isEnabled() && editor->saveButton()->isEnabled(); }, 1000));

    // Reading order: each section's "Add New", then its chips; then Revert and Save; nothing else.
    const auto readingOrder = [&] {
        QList<QWidget *> order;
        for (const Category category : StyleModel::kCategories) {
            order << editor->addButton(category);
            for (StyleOptionChip *chip : editor->chips(category)) {
                order << chip;
            }
        }
        order << editor->revertButton() << editor->saveButton();
        return order;
    };
    QTabBar *tabs = panes.settings.rootView()->tabBar();
    QList<QWidget *> expected = readingOrder();
    EXPECT_EQ(describeAll(tabWalk(tabs, int(expected.size()))), describeAll(expected));

    // The add sheet, opened from the keyboard: Tab and Shift+Tab stay inside it; Esc cancels.
    QPushButton *addTone = editor->addButton(Category::Tone);
    addTone->setFocus(Qt::TabFocusReason);
    pressKey(QStringLiteral("space"));
    StyleOptionSheet *sheet = editor->addSheet();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == sheet->nameField(); }, 1000))
        << describe(QApplication::focusWidget()).toStdString();
    EXPECT_FALSE(sheet->nameField()->accessibleName().isEmpty());
    EXPECT_FALSE(sheet->descriptionField()->accessibleName().isEmpty());
    type(QStringLiteral("Pirate"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->name() == QStringLiteral("Pirate"); }, 1000))
        << sheet->name().toStdString();
    for (const QString &press : {QStringLiteral("Tab"), QStringLiteral("shift+Tab")}) {
        for (int i = 0; i < 8; ++i) {
            QWidget *focus = keyMovingFocus(press);
            EXPECT_TRUE(focus && sheet->isAncestorOf(focus)) << press.toStdString() << " " << i << " reached "
                                                            << describe(focus).toStdString();
        }
    }
    key(QStringLiteral("Escape")); // with a moment after it: the window must not close
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->isVisible(); }, 1000));
    EXPECT_TRUE(window->isVisible()) << "Esc in a sheet closes the sheet, not the window";
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == addTone; }, 1000))
        << describe(QApplication::focusWidget()).toStdString();

    // A chip added from the sheet takes its place in the reading order, after its section's chips.
    pressKey(QStringLiteral("space"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }, 1000));
    type(QStringLiteral("Pirate"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->name() == QStringLiteral("Pirate"); }, 1000))
        << sheet->name().toStdString() << " in " << describe(QApplication::focusWidget()).toStdString();
    pressKey(QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isVisible(); }, 1000))
        << sheet->name().toStdString() << " in " << describe(QApplication::focusWidget()).toStdString();
    ASSERT_NE(editor->chip(QStringLiteral("Pirate"), Category::Tone), nullptr);
    expected = readingOrder();
    EXPECT_EQ(describeAll(tabWalk(tabs, int(expected.size()))), describeAll(expected));
}

TEST_F(SettingsWindowKeysDesktopTest, ReturnPressesAFocusedButtonAsSpaceDoes)
{
    // General: the shortcut button starts a recording; Reset brings the default shortcut back.
    showSettings(SettingsTab::General);
    QWidget *general = panes.settings.rootView()->pane(SettingsTab::General);
    auto *recorder = general->findChild<QPushButton *>(QStringLiteral("shortcutRecorder"));
    ASSERT_NE(recorder, nullptr);
    recorder->setFocus(Qt::TabFocusReason);
    pressKey(QStringLiteral("Return"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panes.general.isRecording(); }, 1000)) << "Return on the shortcut button";
    panes.general.handleKey({Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("k")});
    ASSERT_FALSE(panes.general.isRecording());
    QPushButton *reset = nullptr;
    for (QPushButton *button : general->findChildren<QPushButton *>()) {
        if (button->text() == localized(QStringLiteral("mac.settings.shortcut.reset"))) {
            reset = button;
        }
    }
    ASSERT_TRUE(reset && reset->isVisible());
    reset->setFocus(Qt::TabFocusReason);
    pressKey(QStringLiteral("Return"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return panes.general.shortcut() == HotkeyManager::Shortcut::defaultShortcut(); }, 1000))
        << "Return on Reset";

    // About: a link row opens its address with either key.
    showSettings(SettingsTab::About);
    QWidget *about = panes.settings.rootView()->pane(SettingsTab::About);
    auto *contact = [&]() -> QPushButton * {
        for (QPushButton *button : about->findChildren<QPushButton *>()) {
            if (button->accessibleName() == localized(QStringLiteral("Contact us"))) {
                return button;
            }
        }
        return nullptr;
    }();
    ASSERT_NE(contact, nullptr);
    for (const QString &press : {QStringLiteral("space"), QStringLiteral("Return")}) {
        workspace.openedUrls.clear();
        contact->setFocus(Qt::TabFocusReason);
        key(press); // with a moment after it: one press, one opening
        EXPECT_TRUE(QTest::qWaitFor([&] { return workspace.openedUrls.size() == 1; }, 1000))
            << press.toStdString() << " on the About link opened " << workspace.openedUrls.size();
    }

    // Sign-in: Copy puts the page's address on the clipboard, Cancel gives the attempt up.
    LoginWindowController login(languages, workspace,
                                std::make_unique<LoginViewModel>(LoginViewModel::Dependencies{
                                    identity, auth, profiles, analytics, scheduler,
                                    test::FakeWebSignIn::factory(web), test::FakeGoogleSignIn::factory(google)}));
    login.show();
    QWidget *loginWindow = login.window();
    loginWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(loginWindow));
    auto attempt = login.viewModel().signInWithGoogle(loginWindow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !google.isEmpty(); }, 2000));
    const QUrl page(QStringLiteral("https://accounts.example.com/o/oauth2/v2/auth?state=keys"));
    google.last()->events.opened(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return login.view() != nullptr; }, 1000));
    LoginView *view = login.view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->copyAddressButton()->isVisible(); }, 1000));
    QGuiApplication::clipboard()->clear();
    view->copyAddressButton()->setFocus(Qt::TabFocusReason);
    pressKey(QStringLiteral("Return"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == page.toString(); }, 1000))
        << "Return on Copy";
    view->cancelButton()->setFocus(Qt::TabFocusReason);
    pressKey(QStringLiteral("Return"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !login.viewModel().isGoogleLoading(); }, 2000)) << "Return on Cancel";
}

TEST_F(SettingsWindowKeysDesktopTest, EscapeAndCtrlWCloseTheSettingsWindow)
{
    for (const QString &press : {QStringLiteral("Escape"), QStringLiteral("ctrl+w")}) {
        for (const SettingsTab tab : {SettingsTab::General, SettingsTab::About}) {
            QWidget *window = showSettings(tab);
            panes.settings.rootView()->tabBar()->setFocus(Qt::TabFocusReason);
            pressKey(press);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 2000))
                << press.toStdString() << " left the window open";
        }
    }
}

} // namespace
} // namespace brevilox
