/*
 * Tests GeneralPane inside a window that has its own Ctrl+S action, so the shortcut recorder's key
 * handling can be seen against a window shortcut. The fixture builds a settings store in a
 * temporary folder, the defaults and language managers, and a GeneralSettingsModel over
 * CountingHost and fake login and key helpers; the pane drives that model. Tests click or type
 * into the pane, then read the widgets, the model and the host's counters. The members rely on
 * being built in declaration order.
 */
#include "shell/settings/GeneralPane.h"

#include "core/i18n/LanguageManager.h"
#include "base/SettingsStore.h"
#include "core/store/UserDefaultsManager.h"
#include "fakes/FakeKeyTranslator.h"
#include "fakes/FakeLoginItem.h"
#include "shell/settings/GeneralSettingsModel.h"
#include "shell/settings/ShortcutHost.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace brevilox::test {
namespace {

// Accepts every shortcut and counts suspends and resumes. Each way of ending a recording without a
// new chord adds one resume, and the tests count those.
class CountingHost final : public QObject, public ShortcutHost {
public:
    HotkeyManager::Shortcut currentShortcut() const override { return current; }
    bool updateShortcut(const HotkeyManager::Shortcut &shortcut) override
    {
        current = shortcut;
        return true;
    }
    void suspendHotkey() override { ++suspends; }
    void resumeHotkey() override { ++resumes; }
    HotkeyManager::Shortcut current;
    int suspends = 0;
    int resumes = 0;
};

class GeneralPaneTest : public ::testing::Test {
protected:
    GeneralPaneTest()
    {
        // A window like the settings window: its own Ctrl+S shortcut around the pane.
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(pane);
        save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        save->setShortcutContext(Qt::WindowShortcut);
        window.addAction(save);
        window.show();
        window.activateWindow();
        // The window must be active: the window-wide Ctrl+S and the test where focus moves to
        // another window both depend on it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Back to the system default, so a language a test picked does not stay in force after it.
    ~GeneralPaneTest() override { languages.setLanguage(std::nullopt); }

    // Members are built in declaration order: the folder before the store that uses its path, the
    // store before the defaults, the defaults before the languages, and the model before the pane.
    QTemporaryDir dir;
    SettingsStore store{dir.path() + "/group.json"};
    UserDefaultsManager defaults{store};
    LanguageManager languages{defaults, QStringLiteral(":/"), {QStringLiteral("en")}};
    CountingHost host;
    FakeLoginItem loginItem;
    FakeKeyTranslator keys;
    // No selection icon host is given; the switch test reads the icon as on in that case.
    GeneralSettingsModel model{&host, nullptr, loginItem};
    QWidget window;
    // Created without a parent. addWidget in the constructor reparents it into `window`, which
    // then owns and deletes it, as it does the `save` action.
    GeneralPane *pane = new GeneralPane(model, languages, defaults, keys);
    QAction *save = new QAction(&window);
};

TEST_F(GeneralPaneTest, TheRecorderTakesAChordBeforeTheWindowsShortcut)
{
    QSignalSpy saved(save, &QAction::triggered);
    QTest::keyClick(pane->recorderButton(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(saved.count(), 1); // the shortcut works while nothing is recorded

    QTest::mouseClick(pane->recorderButton(), Qt::LeftButton);
    EXPECT_TRUE(model.isRecording());
    EXPECT_TRUE(pane->hintLine()->isVisible());
    EXPECT_FALSE(pane->resetButton()->isVisible());
    // While recording, the recorder takes Ctrl+S itself, so the window action's count stays at 1.
    QTest::keyClick(pane->recorderButton(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved.count(), 1);
    // The host stores the symbol form "⌃S", while the button shows the same chord as "Ctrl+S".
    EXPECT_EQ(host.current.display, "⌃S");
    EXPECT_EQ(pane->recorderButton()->text(), "Ctrl+S");
    EXPECT_TRUE(pane->resetButton()->isVisible());
    EXPECT_FALSE(pane->hintLine()->isVisible());

    QTest::mouseClick(pane->resetButton(), Qt::LeftButton);
    // Reset returns to the default chord, Ctrl+Alt+M, and a default has no reset button.
    EXPECT_EQ(pane->recorderButton()->text(), "Ctrl+Alt+M");
    EXPECT_FALSE(pane->resetButton()->isVisible());
}

TEST_F(GeneralPaneTest, PlainKeysShowTheErrorAndRecordingEndsWithRestoreWhenHiddenOrPressedAgain)
{
    QTest::mouseClick(pane->recorderButton(), Qt::LeftButton);
    // A plain A has no modifier: recording goes on and the error line appears.
    QTest::keyClick(pane->recorderButton(), Qt::Key_A);
    EXPECT_TRUE(model.isRecording());
    EXPECT_TRUE(pane->shortcutErrorLine()->isVisible());
    EXPECT_FALSE(pane->shortcutErrorLine()->text().isEmpty());

    QTest::mouseClick(pane->recorderButton(), Qt::LeftButton); // a second press cancels
    EXPECT_FALSE(model.isRecording());
    EXPECT_EQ(host.resumes, 1);
    EXPECT_TRUE(pane->shortcutErrorLine()->isVisible()); // until the next start

    QTest::mouseClick(pane->recorderButton(), Qt::LeftButton);
    // Hiding the pane ends the second recording, which makes the second resume.
    pane->hide();
    EXPECT_FALSE(model.isRecording());
    EXPECT_EQ(host.resumes, 2);
    // Shown again for the next step, which ends recording through endRecording instead.
    pane->show();

    QTest::mouseClick(pane->recorderButton(), Qt::LeftButton);
    pane->endRecording(); // what the window calls on deactivation and close
    EXPECT_EQ(host.resumes, 3);
    // Once recording ended, key presses reach the window again.
    QSignalSpy saved(save, &QAction::triggered);
    QTest::keyClick(pane->recorderButton(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved.count(), 1);
}

TEST_F(GeneralPaneTest, FocusMovingToAnotherWindowEndsRecording)
{
    QTest::mouseClick(pane->recorderButton(), Qt::LeftButton);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Activating another window ended recording and resumed the hotkey once.
    EXPECT_FALSE(model.isRecording());
    EXPECT_EQ(host.resumes, 1);
}

TEST_F(GeneralPaneTest, TheLanguageMenuFollowsTheSystemFirstAndSwitchesTheTexts)
{
    QComboBox *menu = pane->languageMenu();
    // At least "System default" plus the three languages checked below.
    ASSERT_GE(menu->count(), 4);
    EXPECT_EQ(menu->itemText(0), "System default");
    EXPECT_EQ(menu->itemData(0).toString(), QString());
    QStringList codes;
    for (int i = 1; i < menu->count(); ++i) {
        codes << menu->itemData(i).toString();
    }
    EXPECT_TRUE(codes.contains("de") && codes.contains("fr") && codes.contains("en")) << codes.join(' ').toStdString();
    const int german = menu->findData(QStringLiteral("de"));
    EXPECT_EQ(menu->itemText(german), "Deutsch");

    const QString englishLabel = pane->launchAtLoginSwitch()->text();
    menu->setCurrentIndex(german);
    // setCurrentIndex does not emit activated, which Qt emits only on a user's choice, so the test
    // emits it by hand.
    emit menu->activated(german);
    EXPECT_EQ(defaults.preferredLanguage(), QStringLiteral("de"));
    // Compared with the captured English label rather than a German string: the texts are switched
    // at once.
    EXPECT_NE(pane->launchAtLoginSwitch()->text(), englishLabel);
    EXPECT_EQ(pane->languageMenu()->currentIndex(), german);

    emit menu->activated(0);
    EXPECT_EQ(defaults.preferredLanguage(), std::nullopt);
    EXPECT_EQ(pane->launchAtLoginSwitch()->text(), englishLabel);
}

TEST_F(GeneralPaneTest, SwitchesShowTheirStateAndTheLaunchError)
{
    EXPECT_TRUE(pane->selectionIconSwitch()->isChecked()); // no icon host: on
    QTest::mouseClick(pane->selectionIconSwitch(), Qt::LeftButton);
    EXPECT_FALSE(model.showsSelectionIcon());

    // Only the next change fails. The switch falls back to the real state (off) and shows the
    // error; the second click succeeds and hides the error again.
    loginItem.failNextChange = true;
    QTest::mouseClick(pane->launchAtLoginSwitch(), Qt::LeftButton);
    EXPECT_FALSE(pane->launchAtLoginSwitch()->isChecked());
    EXPECT_TRUE(pane->launchErrorLine()->isVisible());
    QTest::mouseClick(pane->launchAtLoginSwitch(), Qt::LeftButton);
    EXPECT_TRUE(pane->launchAtLoginSwitch()->isChecked());
    EXPECT_FALSE(pane->launchErrorLine()->isVisible());
}

} // namespace
} // namespace brevilox::test
