// The permission page against the desktop session's real accessibility switch: the page turns it
// on from the user's click and finds the trust within its poll.
#include "capture/AccessibilityCapabilityGate.h"
#include "base/TimerScheduler.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/X11Workspace.h"
#include "setup/SetupAccessibilityPage.h"
#include "setup/SetupFixture.h"
#include "setup/SetupModel.h"
#include "setup/SetupRootView.h"
#include "setup/SetupWindow.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>

namespace brevilox {
namespace {

using namespace std::chrono_literals;

bool setSwitch(bool on)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Set"));
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(on));
    return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
}

struct Desktop {
    TimerScheduler scheduler;
    AtspiAccessibility accessibility;
    X11Workspace workspace{scheduler};
    AccessibilityCapabilityGate gate{accessibility, workspace};
    test::FakeSetupSignIn *login = nullptr;
    std::unique_ptr<SetupModel> model;
    std::unique_ptr<SetupWindow> window;
    int raised = 0;

    Desktop()
    {
        SetupEnvironment env;
        env.isSignedIn = []() -> QCoro::Task<bool> { co_return true; };
        env.isTrusted = [this] { return gate.isGranted(); };
        env.openAccessibilitySettings = [this] { gate.requestAccess(); };
        env.shortcutDisplay = [] { return QStringLiteral("Ctrl+Alt+M"); };
        auto signIn = std::make_unique<test::FakeSetupSignIn>();
        login = signIn.get();
        model = std::make_unique<SetupModel>(std::move(env), std::move(signIn), SetupFacts::atStart(true, false),
                                             scheduler);
        window = std::make_unique<SetupWindow>(new SetupRootView(*model, scheduler, {}));
        QObject::connect(model.get(), &SetupModel::bringToFrontRequested, [this] {
            ++raised;
            window->show();
            window->raise();
            window->activateWindow();
        });
        model->enter(model->page());
        window->show();
    }
};

// Every test leaves the switch on, as the session started it, whatever happened in it.
class SetupDesktopTest : public testing::Test {
protected:
    void TearDown() override { setSwitch(true); }
};

TEST_F(SetupDesktopTest, TheOpenSettingsClickTurnsTheSwitchOnAndThePollMovesOn)
{
    ASSERT_TRUE(setSwitch(false));
    Desktop d;
    QTest::qWait(300); // the cached switch state catches up with the bus
    ASSERT_FALSE(d.gate.isGranted());
    d.model->advance();
    ASSERT_EQ(d.model->page(), SetupPage::accessibility);
    auto *page = d.window->findChild<SetupAccessibilityPage *>();
    ASSERT_NE(page, nullptr);

    // Check without the switch: the not-yet note.
    page->checkButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->showsNotYet(); }, 3000));
    EXPECT_EQ(d.model->page(), SetupPage::accessibility);

    // The user's click turns the switch on; within one poll the page finds it, raises the window
    // and one second later moves on.
    page->openSettingsButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.raised == 1; }, 2500));
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.model->page() == SetupPage::accessGranted; }, 2500));
    EXPECT_FALSE(d.model->isPolling());
}

TEST_F(SetupDesktopTest, ClosingOnThePermissionPageStopsThePolling)
{
    ASSERT_TRUE(setSwitch(false));
    Desktop d;
    QTest::qWait(300);
    d.model->advance();
    ASSERT_EQ(d.model->page(), SetupPage::accessibility);
    ASSERT_TRUE(d.model->isPolling());
    d.window->close();
    d.model->close();
    EXPECT_FALSE(d.model->isPolling());
    ASSERT_TRUE(setSwitch(true));
    QTest::qWait(1500); // more than one poll interval: nothing may run
    EXPECT_EQ(d.raised, 0);
    EXPECT_EQ(d.model->check().phase, SetupAccessCheck::Phase::idle);
}

} // namespace
} // namespace brevilox
