// Both windows as the window manager sees them: fixed size hints, centred, active; the settings
// window restored from minimised and brought back where it was left, on the tab left.
#include "shell/lifecycle/AppModelHarness.h"
#include "shell/signin/LoginWindowController.h"
#include "shell/settings/SettingsRootView.h"
#include "shell/settings/SettingsWindowController.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox::test {
namespace {

class WindowsDesktopTest : public ::testing::Test, public AppModelHarness {
protected:
    // The size hints the window manager reads, as xprop prints them.
    static QString sizeHints(const QWidget &window)
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("WM_NORMAL_HINTS")});
        xprop.waitForFinished(5000);
        return QString::fromUtf8(xprop.readAllStandardOutput());
    }
    static bool isFixedAt(const QWidget &window, QSize size)
    {
        const QString hints = sizeHints(window);
        const QString expected = QStringLiteral("%1 by %2").arg(size.width()).arg(size.height());
        return hints.contains(QStringLiteral("minimum size: ") + expected) &&
               hints.contains(QStringLiteral("maximum size: ") + expected);
    }
    // Centred on the screen within the title bar's height.
    static bool isCentred(const QWidget &window)
    {
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        const QPoint delta = window.geometry().center() - centre;
        return std::abs(delta.x()) <= 2 && std::abs(delta.y()) <= 40;
    }
};

TEST_F(WindowsDesktopTest, SignInWindowIsFixedCentredAndActiveOnEveryShow)
{
    LoginWindowController &login = app().loginController();
    login.show();
    QWidget *window = login.window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
    EXPECT_TRUE(isFixedAt(*window, {380, 400})) << sizeHints(*window).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return isCentred(*window); }, 3000)) << window->x() << "," << window->y();

    // Moved away, then shown again: the same window, centred again and active.
    window->move(20, 20);
    QTest::qWait(200);
    login.show();
    EXPECT_EQ(login.window(), window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return isCentred(*window); }, 3000)) << window->x() << "," << window->y();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window, 5000));
}

TEST_F(WindowsDesktopTest, SettingsWindowComesBackWhereAndAsItWasLeftAndFromMinimised)
{
    SettingsWindowController &settings = app().settingsController();
    settings.show();
    QWidget *window = settings.window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
    EXPECT_TRUE(isFixedAt(*window, {560, 540})) << sizeHints(*window).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return isCentred(*window); }, 3000)) << window->x() << "," << window->y();

    // The user picks Account, moves the window and closes it; the menu brings it back as it was.
    settings.rootView()->setCurrentIndex(2);
    window->move(60, 50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pos() == QPoint(60, 50); }, 3000));
    const QPoint left = window->pos();
    window->close();
    QTest::qWait(200);
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 5000));
    EXPECT_EQ(settings.rootView()->selectedTab(), SettingsTab::Account);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->pos() == left; }, 3000)) << window->x() << "," << window->y();

    // Minimised, it is restored and active again on the next show.
    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized() && !window->isActiveWindow(); }, 5000));
    settings.show(SettingsTab::About);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isMinimized(); }, 5000));
    EXPECT_TRUE(QTest::qWaitForWindowActive(window, 5000));
    EXPECT_EQ(settings.rootView()->selectedTab(), SettingsTab::About);
}

} // namespace
} // namespace brevilox::test
