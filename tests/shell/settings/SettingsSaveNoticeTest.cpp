#include "shell/settings/SettingsSaveNotice.h"

#include "core/i18n/LanguageManager.h"
#include "core/store/UserDefaultsManager.h"
#include "shell/settings/SettingsSaveBanner.h"
#include "shell/settings/SettingsWindowController.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox::test {
namespace {

// The settings folder turns into a file while the program runs and back: the user is told once,
// the settings window's banner follows what holds, and the window grows by the banner alone.
TEST(SettingsSaveNoticeTest, TheTrayIsToldOnceAndTheSettingsWindowWhileItHolds)
{
    QTemporaryDir root;
    const QString folder = root.filePath("brevilox");
    SettingsStore standard(folder + "/standard.json");
    SettingsStore group(root.filePath("languages/group.json"));
    UserDefaultsManager defaults{group};
    LanguageManager languages{defaults, QStringLiteral(":/"), {QStringLiteral("en")}};
    SettingsSaveNotice notice({&standard, &standard});
    QSignalSpy raised(&notice, &SettingsSaveNotice::raised);
    SettingsWindowController settings(languages);
    settings.setBanner([&] { return new SettingsSaveBanner(notice, languages, SettingsRootView::kWidth); });
    settings.show();
    QWidget *window = settings.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto *banner = window->findChild<SettingsSaveBanner *>();
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(window->size(), QSize(SettingsRootView::kWidth, SettingsRootView::kHeight));

    const auto breakFolder = [&] {
        QDir(folder).removeRecursively();
        QFile file(folder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    const auto mendFolder = [&] {
        QFile::remove(folder);
        QDir().mkpath(folder);
    };

    breakFolder();
    standard.setBool("mac_setup_completed", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return raised.size() == 1; }, 5000));
    const QString text = notice.text();
    EXPECT_EQ(text, QStringLiteral("Brevilox cannot save its settings: %1 is a file where its settings folder belongs. "
                                   "Changes you make now are lost when Brevilox quits.")
                        .arg(folder));
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->isVisible(); }, 2000));
    EXPECT_EQ(banner->text(), text);
    EXPECT_EQ(window->height(), SettingsRootView::kHeight + banner->height()) << "the tabs keep their area";
    EXPECT_EQ(window->width(), SettingsRootView::kWidth);

    // Kept again: the banner goes; broken again: the banner comes back, the tray is not told twice.
    mendFolder();
    standard.setBool("mac_setup_completed", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !banner->isVisible(); }, 5000));
    EXPECT_FALSE(notice.failure());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->height() == SettingsRootView::kHeight; }, 2000));
    breakFolder();
    standard.setBool("mac_selection_icon_enabled", false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->isVisible(); }, 5000));
    EXPECT_EQ(raised.size(), 1);

    // In the language the user picks, at once.
    languages.setLanguage(QStringLiteral("de"));
    EXPECT_TRUE(banner->text().startsWith(QStringLiteral("Brevilox kann seine Einstellungen nicht speichern")))
        << banner->text().toStdString();
    languages.setLanguage(std::nullopt);
}

// A store that could not be opened at all says so as soon as anyone listens.
TEST(SettingsSaveNoticeTest, AStoreUnusableFromTheStartIsAnnouncedOnTheNextTurn)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath("brevilox/standard.json"));
    SettingsStore standard(root.filePath("brevilox/standard.json"));
    SettingsSaveNotice notice({&standard});
    QSignalSpy raised(&notice, &SettingsSaveNotice::raised);
    EXPECT_TRUE(notice.text().contains(QStringLiteral("is a folder where its settings file belongs")))
        << notice.text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised.size() == 1; }, 2000));
}

} // namespace
} // namespace brevilox::test
