// The permission page against the desktop session's real accessibility switch: the page turns it
// on from the user's click and finds the trust within its poll.
#include "capture/AccessibilityCapabilityGate.h"
#include "base/SettingsStore.h"
#include "base/TimerScheduler.h"
#include "core/i18n/LanguageManager.h"
#include "core/i18n/Localization.h"
#include "core/store/UserDefaultsManager.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/X11Workspace.h"
#include "setup/SetupAccessibilityPage.h"
#include "setup/SetupFixture.h"
#include "setup/SetupModel.h"
#include "setup/SetupRootView.h"
#include "setup/SetupPillButton.h"
#include "setup/SetupWindow.h"
#include "support/AccessibilitySwitch.h"
#include "support/DesktopKeys.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

namespace brevilox {
namespace {

using namespace std::chrono_literals;

using test::describe;
using test::key;
using test::setAccessibilitySwitch;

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
    void TearDown() override { setAccessibilitySwitch(true); }
};

TEST_F(SetupDesktopTest, TheOpenSettingsClickTurnsTheSwitchOnAndThePollMovesOn)
{
    ASSERT_TRUE(setAccessibilitySwitch(false));
    Desktop d;
    QTest::qWait(300); // the cached switch state catches up with the bus
    ASSERT_FALSE(d.gate.isGranted());
    d.model->advance();
    ASSERT_EQ(d.model->page(), SetupPage::Accessibility);
    auto *page = d.window->findChild<SetupAccessibilityPage *>();
    ASSERT_NE(page, nullptr);

    // Check without the switch: the not-yet note.
    page->checkButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->showsNotYet(); }, 3000));
    EXPECT_EQ(d.model->page(), SetupPage::Accessibility);

    // The user's click turns the switch on; within one poll the page finds it, raises the window
    // and one second later moves on.
    page->openSettingsButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.raised == 1; }, 2500));
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.model->page() == SetupPage::AccessGranted; }, 2500));
    EXPECT_FALSE(d.model->isPolling());
}

TEST_F(SetupDesktopTest, ClosingOnThePermissionPageStopsThePolling)
{
    ASSERT_TRUE(setAccessibilitySwitch(false));
    Desktop d;
    QTest::qWait(300);
    d.model->advance();
    ASSERT_EQ(d.model->page(), SetupPage::Accessibility);
    ASSERT_TRUE(d.model->isPolling());
    d.window->close();
    d.model->close();
    EXPECT_FALSE(d.model->isPolling());
    ASSERT_TRUE(setAccessibilitySwitch(true));
    QTest::qWait(1500); // more than one poll interval: nothing may run
    EXPECT_EQ(d.raised, 0);
    EXPECT_EQ(d.model->check().phase, SetupAccessCheck::Phase::Idle);
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString property(const QWidget &window, const char *name)
{
    return run(QStringLiteral("xprop"), {"-id", QString::number(window.winId()), QString::fromLatin1(name)})
        .section('=', 1)
        .trimmed();
}

// The window manager draws no frame at all (so none of its buttons: openbox draws minimise and
// maximise whatever the Motif functions say), the window keeps its place in task lists, and its own
// close button closes it under a real click.
TEST_F(SetupDesktopTest, TheWindowShowsOnlyItsOwnCloseButtonAndStaysInTaskLists)
{
    Desktop d;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.window.get()));
    QTest::qWait(300); // the window manager's answer to the mapping

    // _MOTIF_WM_HINTS: flags, functions, decorations…; decorations asked for (2) and none given.
    const QStringList hints = property(*d.window, "_MOTIF_WM_HINTS").split(',', Qt::SkipEmptyParts);
    ASSERT_GE(hints.size(), 3) << hints.join(',').toStdString();
    bool ok = false;
    const uint flags = hints.at(0).trimmed().toUInt(&ok, 0);
    const uint decorations = hints.at(2).trimmed().toUInt(&ok, 0);
    EXPECT_NE(flags & 2u, 0u);
    EXPECT_EQ(decorations, 0u) << hints.join(',').toStdString();
    EXPECT_EQ(property(*d.window, "_NET_FRAME_EXTENTS").remove(' ').toStdString(), "0,0,0,0");
    // Qt puts KDE's "no decoration" type first; any other window manager reads on to the normal one.
    QStringList types = property(*d.window, "_NET_WM_WINDOW_TYPE").remove(' ').split(',');
    types.removeAll(QStringLiteral("_KDE_NET_WM_WINDOW_TYPE_OVERRIDE"));
    EXPECT_EQ(types.join(',').toStdString(), "_NET_WM_WINDOW_TYPE_NORMAL");
    EXPECT_FALSE(property(*d.window, "_NET_WM_STATE").contains(QStringLiteral("SKIP_TASKBAR")));

    int closed = 0;
    QObject::connect(d.window.get(), &SetupWindow::closed, [&] { ++closed; });
    QAbstractButton *close = d.window->closeButton();
    ASSERT_TRUE(close->isVisible());
    const QPoint centre = close->mapToGlobal(close->rect().center());
    run(QStringLiteral("xdotool"), {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed == 1; }, 2000));
    EXPECT_FALSE(d.window->isVisible());
}

TEST_F(SetupDesktopTest, TabReachesEveryButtonOfEachPageAndSpacePressesIt)
{
    ASSERT_TRUE(setAccessibilitySwitch(false)); // the permission page waits for the user
    Desktop d;
    QTest::qWait(300);
    d.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.window.get()));
    // The pages of this run up to the permission page, which holds until access is granted.
    QList<SetupPage> visited;
    while (!visited.contains(d.model->page())) {
        const SetupPage page = d.model->page();
        visited << page;
        SCOPED_TRACE(setupStepName(page).toStdString());
        QTest::qWait(150);
        QList<QWidget *> buttons;
        for (SetupPillButton *button : d.window->findChildren<SetupPillButton *>()) {
            if (button->isVisible() && button->isEnabled()) {
                buttons << button;
            }
        }
        QList<QWidget *> reached;
        for (int i = 0; i < 2 * buttons.size() + 4; ++i) {
            key(QStringLiteral("Tab"));
            if (QWidget *now = QApplication::focusWidget(); now && !reached.contains(now)) {
                reached << now;
            }
        }
        for (QWidget *button : buttons) {
            EXPECT_TRUE(reached.contains(button)) << static_cast<SetupPillButton *>(button)->text().toStdString();
        }
        d.model->advance();
        QTest::qWait(300);
    }
    ASSERT_TRUE(visited.contains(SetupPage::Accessibility));
    ASSERT_GE(visited.size(), 2);

    // Space presses the focused button: Back leaves the permission page.
    ASSERT_EQ(d.model->page(), SetupPage::Accessibility);
    QWidget *back = nullptr;
    QStringList seen;
    for (int i = 0; i < 6 && !back; ++i) {
        key(QStringLiteral("Tab"));
        auto *button = qobject_cast<SetupPillButton *>(QApplication::focusWidget());
        seen << (button ? button->text() + "/" + button->objectName() : QStringLiteral("-"));
        if (button && button->objectName() == QStringLiteral("setupBack")) {
            back = button;
        }
    }
    ASSERT_NE(back, nullptr) << seen.join(", ").toStdString();
    key(QStringLiteral("space"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.model->page() != SetupPage::Accessibility; }, 2000));
}

// The window's own language for one test; the next test speaks English again.
struct InAppLanguage {
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("group.json"))};
    UserDefaultsManager defaults{store};
    LanguageManager languages;

    explicit InAppLanguage(const QString &code) : languages(defaults, QStringLiteral(":/"), {code})
    {
        languages.refresh();
    }
    ~InAppLanguage() { setActiveLocalizationTable(nullptr); }
};

// Presses Tab until `wanted` has the focus (at most `limit` times); false when it never does.
bool tabTo(const QWidget *wanted, int limit = 8)
{
    for (int i = 0; i < limit; ++i) {
        if (QApplication::focusWidget() == wanted) {
            return true;
        }
        key(QStringLiteral("Tab"));
    }
    return QApplication::focusWidget() == wanted;
}

// Whether the whole of `widget` shows in the viewport of the scroll area it is in (a widget in no
// scroll area always shows).
bool inView(const QWidget *widget)
{
    for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (const auto *scroll = qobject_cast<const QScrollArea *>(parent)) {
            const QRect inViewport(widget->mapTo(scroll->viewport(), QPoint()), widget->size());
            return scroll->viewport()->rect().contains(inViewport);
        }
    }
    return true;
}

// Space on a focused button moves on, and the focus goes with the user to the new page's button
// (never to the window's close button, where the next Space would close set-up); × stays one Tab
// stop among the others.
TEST_F(SetupDesktopTest, TheFocusGoesToEachNewPagesMainControl)
{
    Desktop d; // signed in, access on: welcome, access granted, two tutorial pages, all set
    d.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.window.get()));
    auto *root = d.window->findChild<SetupRootView *>();
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(tabTo(root->primaryButton())) << describe(QApplication::focusWidget()).toStdString();

    while (d.model->page() != SetupPage::AllSet) {
        const SetupPage before = d.model->page();
        SCOPED_TRACE(setupStepName(before).toStdString());
        key(QStringLiteral("space"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.model->page() != before; }, 2000));
        QTest::qWait(150);
        ASSERT_TRUE(d.window->isVisible()) << "set-up closed";
        EXPECT_EQ(QApplication::focusWidget(), root->primaryButton())
            << "on " << setupStepName(d.model->page()).toStdString() << ": " << describe(QApplication::focusWidget()).toStdString();
        if (QApplication::focusWidget() != root->primaryButton()) {
            return; // the next Space would go wherever the focus went
        }
    }
    // On the last page too: Get started has it, and Tab still reaches × and comes back.
    EXPECT_TRUE(tabTo(d.window->closeButton()));
    EXPECT_TRUE(tabTo(root->primaryButton()));
    EXPECT_TRUE(d.window->isVisible());
}

// The German permission page is taller than the window: it opens with its button (the focus) in
// view, and every control Tab reaches on it is scrolled into view.
TEST_F(SetupDesktopTest, TheFocusedControlIsInViewOnTheGermanPermissionPage)
{
    InAppLanguage german(QStringLiteral("de"));
    ASSERT_TRUE(setAccessibilitySwitch(false));
    Desktop d;
    QTest::qWait(300);
    d.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.window.get()));
    auto *root = d.window->findChild<SetupRootView *>();
    ASSERT_TRUE(tabTo(root->primaryButton())) << describe(QApplication::focusWidget()).toStdString();
    key(QStringLiteral("space"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.model->page() == SetupPage::Accessibility; }, 2000));
    QTest::qWait(200);

    auto *page = d.window->findChild<SetupAccessibilityPage *>();
    ASSERT_NE(page, nullptr);
    const auto *scroll = qobject_cast<QScrollArea *>(page->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->widget()->height(), scroll->viewport()->height()) << "the page fits: nothing to show here";
    EXPECT_EQ(QApplication::focusWidget(), page->openSettingsButton()) << describe(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(inView(page->openSettingsButton()));

    QList<QWidget *> reached;
    for (int i = 0; i < 6; ++i) {
        key(QStringLiteral("Tab"));
        QWidget *now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        reached << now;
        EXPECT_TRUE(inView(now)) << describe(now).toStdString();
    }
    EXPECT_TRUE(reached.contains(page->checkButton()));
    EXPECT_TRUE(reached.contains(page->openSettingsButton()));
}

} // namespace
} // namespace brevilox
