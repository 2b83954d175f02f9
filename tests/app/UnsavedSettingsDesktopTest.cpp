// Settings that cannot be kept, as the application wires it on the real desktop: the settings
// folder's place is taken by a file. The tray's message says so once (a notification on the
// session bus), the settings window says it above its tabs, and the file is left as it was.
#include "app/Application.h"

#include "base/SettingsStore.h"
#include "shell/lifecycle/AppModel.h"
#include "shell/settings/GeneralSettingsModel.h"
#include "shell/settings/SettingsRootView.h"
#include "shell/settings/SettingsWindowController.h"
#include "support/NotificationServer.h"
#include "support/StatusNotifierHost.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox {
namespace {

TEST(UnsavedSettingsDesktopTest, AFileWhereTheSettingsFolderBelongsIsSaidOnceInTheTrayAndInTheSettingsWindow)
{
    QTemporaryDir root;
    const QString folder = root.filePath("brevilox");
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("the user's own file");
    }
    // Before the process's stores are first opened.
    qputenv("BREVILOX_SETTINGS_DIR", folder.toUtf8());
    test::StatusNotifierHost host;
    ASSERT_TRUE(host.start());
    test::NotificationServer notifications;
    ASSERT_TRUE(notifications.start());

    Application application;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.registeredItems().isEmpty(); }, 10000)) << "no tray item";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifications.notifications().isEmpty(); }, 10000))
        << "the tray said nothing";
    const test::NotificationServer::Notification said = notifications.notifications().constFirst();
    EXPECT_EQ(said.summary, QStringLiteral("Brevilox"));
    EXPECT_EQ(said.body, QStringLiteral("Brevilox cannot save its settings: %1 is a file where its settings folder "
                                        "belongs. Changes you make now are lost when Brevilox quits.")
                             .arg(folder));

    // Changes go on in memory, and are not announced again.
    application.generalSettings().setShowsSelectionIcon(false);
    SettingsStore::standard().flush();
    EXPECT_EQ(SettingsStore::standard().boolValue(QStringLiteral("mac_selection_icon_enabled")), false);
    QTest::qWait(500);
    EXPECT_EQ(notifications.notifications().size(), 1);

    SettingsWindowController &settings = application.appModel().settingsController();
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings.window(), 5000));
    auto *banner = settings.window()->findChild<QLabel *>(QStringLiteral("settingsSaveBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->text(), said.body);
    EXPECT_EQ(settings.window()->height(), SettingsRootView::kHeight + banner->height());

    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
    EXPECT_EQ(blocker.readAll(), QByteArray("the user's own file"));
}

} // namespace
} // namespace brevilox
