/*
 * Drives the setup window's Qt widgets over SetupFixture's model, manual clock and fake sign-in,
 * and reads back what a user would see. It checks which footer buttons exist and when Return
 * presses them, that labels and buttons fit in each language, and the progress bar and the
 * tutorial's shortcut text. It also follows the permission page's check button through each phase,
 * pill colours per kind and state, the demonstration's timer, and the sign-in page's wait row,
 * focus, error line and link filter. Time moves only when a test advances the scheduler, so every
 * assertion sees a settled state. Several tests flush deferred deletes at the end so widgets
 * released with deleteLater are gone before the next test.
 */
#include "setup/SetupAccessibilityPage.h"
#include "setup/SetupFixture.h"
#include "setup/SetupHighlightDemo.h"
#include "setup/SetupLoginPage.h"
#include "setup/SetupParts.h"
#include "setup/SetupPillButton.h"
#include "setup/SetupProgressBar.h"
#include "setup/SetupRootView.h"
#include "setup/SetupStepDots.h"
#include "setup/SignInWaitRow.h"

#include "base/SettingsStore.h"
#include "core/i18n/LanguageManager.h"
#include "core/i18n/Localization.h"
#include "core/store/UserDefaultsManager.h"
#include "design/BXColor.h"
#include "setup/SetupWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace brevilox {
namespace {

using namespace std::chrono_literals;
using Kind = SetupPillButton::Kind;
using test::SetupFixture;

// A placeholder instead of a null dereference, so a missing button fails the title comparison with
// a readable value.
QString titleOf(SetupPillButton *button)
{
    return button ? button->text() : QStringLiteral("<none>");
}

TEST(SetupViewsTest, FooterFollowsThePageAndReturnOnlyPressesAnEnabledPrimary)
{
    SetupFixture f;
    f.build(SetupFacts::atStart(false, false));
    // The root view follows the model's page, so the same root is queried after each step.
    SetupRootView root(*f.model, f.scheduler, {});
    EXPECT_EQ(root.backButton(), nullptr); // no Back on welcome
    EXPECT_EQ(titleOf(root.primaryButton()), "Continue");
    // On Welcome, Return presses the enabled Continue; the facts start signed out, so the next
    // page is Login.
    root.pressReturn();
    EXPECT_EQ(f.model->page(), SetupPage::Login);
    // The sign-in page: Back and the two sign-in buttons, no Continue; Return does nothing.
    EXPECT_EQ(root.primaryButton(), nullptr);
    ASSERT_NE(root.googleButton(), nullptr);
    ASSERT_NE(root.appleButton(), nullptr);
    // Login has no primary button, so Return has nothing to press.
    root.pressReturn();
    EXPECT_EQ(f.model->page(), SetupPage::Login);
    // Starting one sign-in marks that button busy and disables the other one and Back until the
    // fake login reports an end.
    root.appleButton()->click();
    EXPECT_EQ(f.login->appleStarts, 1);
    EXPECT_TRUE(root.appleButton()->isBusy());
    EXPECT_FALSE(root.googleButton()->isEnabled());
    EXPECT_FALSE(root.backButton()->isEnabled());
    f.signedIn = true;
    // The page change is expected without advancing the clock.
    f.login->succeed();
    EXPECT_EQ(f.model->page(), SetupPage::LoggedIn);
    root.pressReturn();
    // The permission page: Continue disabled, Return ignored until the check passed.
    ASSERT_EQ(f.model->page(), SetupPage::Accessibility);
    EXPECT_FALSE(root.primaryButton()->isEnabled());
    root.pressReturn();
    EXPECT_EQ(f.model->page(), SetupPage::Accessibility);
    // The bar shows the page's place among all eight pages, counting from one: Accessibility is
    // fourth, so 4 / 8.
    EXPECT_DOUBLE_EQ(root.progressBar()->progress(), 4.0 / 8);
    f.trusted = true;
    // One second lets a poll tick read the fake's trusted flag and pass the check, which enables
    // Continue.
    f.scheduler.advance(1s); // the poll finds trust
    EXPECT_TRUE(root.primaryButton()->isEnabled());
    root.pressReturn();
    EXPECT_EQ(f.model->page(), SetupPage::AccessGranted);
    // From AccessGranted, Return goes to the two tutorial pages, both titled "Got it", then to
    // AllSet, titled "Get started".
    root.pressReturn();
    EXPECT_EQ(titleOf(root.primaryButton()), "Got it");
    root.pressReturn();
    EXPECT_EQ(titleOf(root.primaryButton()), "Got it");
    root.pressReturn();
    EXPECT_EQ(titleOf(root.primaryButton()), "Get started");
    EXPECT_EQ(root.stepDots()->accessibleName(), "3 / 3");
    root.pressReturn();
    // On AllSet, Return hands off instead of moving on; the button named allSetSettings adds a
    // second hand-off.
    EXPECT_EQ(f.handOffs, std::vector<SetupHandOff>{SetupHandOff::GetStarted});
    root.findChild<QAbstractButton *>("allSetSettings")->click();
    EXPECT_EQ(f.handOffs, (std::vector<SetupHandOff>{SetupHandOff::GetStarted, SetupHandOff::OpenSettings}));
    // Destroys objects queued with deleteLater while the fixture they reference still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every page in every language the window speaks: no line cut, no button squeezed below its label.
// A page taller than the window scrolls, so a label's whole text always has room.
TEST(SetupViewsTest, NoPageCutsALineInAnyLanguage)
{
    // Every page is rebuilt for each language, with its own temporary settings store and language
    // manager.
    for (const char *language : {"en", "de", "fr"}) {
        SCOPED_TRACE(language);
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("group.json")));
        UserDefaultsManager defaults(store);
        LanguageManager languages(defaults, QStringLiteral(":/"), {QString::fromLatin1(language)});
        // Applies the language, so the window built below uses its texts.
        languages.refresh();
        for (const SetupPage page : kSetupPages) {
            SCOPED_TRACE(setupStepName(page).toStdString());
            SetupFixture f;
            f.build(SetupFacts::atStart(false, false));
            f.walkTo(page);
            ASSERT_EQ(f.model->page(), page);
            SetupWindow window(new SetupRootView(*f.model, f.scheduler, {}));
            window.show();
            // Lets layout run, so the sizes measured below are the real ones.
            QCoreApplication::processEvents();
            for (const QLabel *label : window.findChildren<QLabel *>()) {
                // Hidden labels and empty labels have nothing to fit.
                if (!label->isVisible() || label->text().isEmpty()) {
                    continue;
                }
                // A wrapping label needs the height for its current width; any other label needs
                // its preferred height.
                const int needed =
                    label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
                EXPECT_GE(label->height(), needed) << label->text().toStdString();
                // A single-line text label must also be as wide as its text; pixmap labels are
                // left out.
                if (!label->wordWrap() && label->pixmap().isNull()) {
                    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
                }
            }
            for (const SetupPillButton *button : window.findChildren<SetupPillButton *>()) {
                if (button->isVisible()) {
                    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
                }
            }
        }
    }
    // Clears the table left by the last language, so later tests run with the untranslated texts.
    setActiveLocalizationTable(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SetupViewsTest, ProgressSkipsWithThePagesAndTheTutorialNamesTheShortcutOfNow)
{
    SetupFixture f;
    f.build(SetupFacts::atStart(true, false));
    SetupRootView root(*f.model, f.scheduler, {});
    f.forward();
    EXPECT_EQ(f.model->page(), SetupPage::Accessibility);
    EXPECT_DOUBLE_EQ(root.progressBar()->progress(), 4.0 / 8); // 4/8 even with the sign-in pages skipped
    f.walkTo(SetupPage::TutorialHighlight);
    const auto labels = root.pageView()->findChildren<QLabel *>();
    // The tutorial page must name the shortcut in use, Ctrl+Alt+M.
    const bool named = std::any_of(labels.begin(), labels.end(),
                                   [](QLabel *label) { return label->text().contains("Ctrl+Alt+M"); });
    EXPECT_TRUE(named);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SetupViewsTest, PermissionPageFollowsTheCheck)
{
    SetupFixture f;
    f.build(SetupFacts::atStart(true, false));
    f.forward();
    // The page is built on its own, over the same model and clock.
    SetupAccessibilityPage page(*f.model, f.scheduler);
    page.openSettingsButton()->click();
    EXPECT_EQ(f.settingsOpened, 1);
    // Measured before the note can appear, to compare once it shows.
    const int height = page.sizeHint().height();
    EXPECT_EQ(page.checkButton()->text(), "Check access");
    page.checkButton()->click();
    EXPECT_FALSE(page.checkButton()->isEnabled()); // checking: disabled, with a spinner
    EXPECT_TRUE(page.checkButton()->isBusy());
    // While checking, the button takes the same fill as a disabled primary pill in the colour
    // table.
    EXPECT_EQ(page.checkButton()->backgroundColor(), BXColor::fillTertiaryPressed().light());
    page.openSettingsButton()->click(); // still works
    EXPECT_EQ(f.settingsOpened, 2);
    f.scheduler.advance(600ms);
    EXPECT_TRUE(page.showsNotYet());
    EXPECT_EQ(page.sizeHint().height(), height); // the note never moves the page
    page.checkButton()->click();
    EXPECT_FALSE(page.showsNotYet()); // hidden at once
    f.trusted = true;
    f.scheduler.advance(600ms);
    // A passed check shows the text "Access granted" with the enabled primary fill, but the button
    // ignores clicks.
    EXPECT_EQ(page.checkButton()->text(), "Access granted");
    EXPECT_TRUE(page.checkButton()->isEnabled());
    EXPECT_TRUE(page.checkButton()->ignoresClicks());
    EXPECT_EQ(page.checkButton()->backgroundColor(), BXColor::fillSecondary().light());
    // A real mouse event through QTest, so ignoresClicks is what keeps the phase at Checked.
    QTest::mouseClick(page.checkButton(), Qt::LeftButton); // looks enabled, does nothing
    EXPECT_EQ(f.model->check().phase, SetupAccessCheck::Phase::Checked);
}

TEST(SetupViewsTest, PillColoursByKindAndState)
{
    struct Row {
        Kind kind;
        bool enabled, pressed;
        QColor text, background;
    };
    // Returns a copy of the colour with the given alpha.
    const auto alpha = [](QColor c, qreal a) {
        c.setAlphaF(a);
        return c;
    };
    const QColor white = BXColor::white().light();
    // A disabled primary keeps the tertiary-pressed fill even while down, and a disabled secondary
    // dims its text to 40%. The two sign-in kinds show a pressed state by lowering the alpha of
    // their fill.
    const Row rows[] = {
        {Kind::Primary, true, false, white, BXColor::fillSecondary().light()},
        {Kind::Primary, true, true, white, BXColor::fillSecondaryPressed().light()},
        {Kind::Primary, false, true, white, BXColor::fillTertiaryPressed().light()},
        {Kind::Secondary, true, true, BXColor::textPrimary().light(), BXColor::fillTertiaryPressed().light()},
        {Kind::Secondary, false, false, alpha(BXColor::textPrimary().light(), 0.4), BXColor::fillTertiary().light()},
        {Kind::Google, true, true, white, alpha(BXColor::linkBlue().light(), 0.8)},
        {Kind::Google, false, false, white, BXColor::linkBlue().light()},
        {Kind::Apple, true, true, white, alpha(Qt::black, 0.75)},
    };
    for (const Row &row : rows) {
        SetupPillButton pill(row.kind, QStringLiteral("Go"));
        pill.setEnabled(row.enabled);
        pill.setDown(row.pressed);
        EXPECT_EQ(pill.textColor(), row.text) << int(row.kind) << row.enabled << row.pressed;
        EXPECT_EQ(pill.backgroundColor(), row.background) << int(row.kind) << row.enabled << row.pressed;
    }
    SetupPillButton shortLabel(Kind::Primary, QStringLiteral("Go"));
    // The size expected for a two-letter label.
    EXPECT_EQ(shortLabel.sizeHint(), QSize(72, 30));
}

TEST(SetupViewsTest, DemonstrationRunsItsTimerOnlyWhileVisibleAndNeverWithReducedMotion)
{
    test::ManualScheduler scheduler;
    bool reduce = false;
    {
        // nullopt means no fixed frame time, unlike frozen below. The reduced-motion lambda is
        // read again on each frame.
        SetupHighlightDemo demo(scheduler, std::nullopt, [&reduce] { return reduce; });
        EXPECT_FALSE(demo.isAnimating());
        demo.show();
        EXPECT_TRUE(demo.isAnimating());
        // 1200 ms of frames move the demo's own time to 1.2.
        scheduler.advance(1200ms);
        EXPECT_DOUBLE_EQ(demo.frameTime(), 1.2);
        demo.hide();
        EXPECT_FALSE(demo.isAnimating());
        // Hiding cancels the frame timer rather than leaving it to fire.
        EXPECT_EQ(scheduler.pendingCount(), 0u);
        demo.show();
        reduce = true; // turned on while shown: the next frame stops the loop
        scheduler.advance(SetupHighlightDemo::kFrameInterval);
        EXPECT_FALSE(demo.isAnimating());
        EXPECT_DOUBLE_EQ(demo.frameTime(), SetupHighlightDemo::kStillFrame);
    }
    // Destroying the shown demo left no timer behind.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // A fixed time of 0.0 keeps the demo still even while shown.
    SetupHighlightDemo frozen(scheduler, 0.0, [] { return false; });
    frozen.show();
    EXPECT_FALSE(frozen.isAnimating());
    EXPECT_DOUBLE_EQ(frozen.frameTime(), 0.0);
}

// A flow that waits on the browser disables Back and both buttons; the page itself offers the way
// out (the sign-in window's cancel control) and, once the page is in the browser, its address.
TEST(SetupViewsTest, SignInPageOffersAWaitingFlowsCancelAndItsAddress)
{
    SetupFixture f;
    f.build(SetupFacts::atStart(false, false));
    SetupRootView root(*f.model, f.scheduler, {});
    root.pressReturn();
    ASSERT_EQ(f.model->page(), SetupPage::Login);
    // One wait row lives in the root view, hidden until a flow starts.
    auto *wait = root.findChild<SignInWaitRow *>();
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->isHidden());

    root.googleButton()->click();
    EXPECT_FALSE(root.backButton()->isEnabled());
    EXPECT_FALSE(wait->isHidden());
    EXPECT_FALSE(wait->cancelButton()->isHidden());
    EXPECT_TRUE(wait->copyButton()->isHidden()) << "no address yet";
    // The copy button appears only after the fake reports both a running flow and an address.
    f.login->page = QUrl(QStringLiteral("https://accounts.example.com/auth?state=S"));
    f.login->set(true, false, QStringLiteral("Your browser did not open."));
    EXPECT_FALSE(wait->copyButton()->isHidden());

    // Cancel goes to the fake's cancel counter; the row hides only when the fake then reports the
    // flow ended.
    wait->cancelButton()->click();
    EXPECT_EQ(f.login->cancels, 1);
    f.login->page.clear();
    f.login->set(false, false); // the flow ended as cancelled
    EXPECT_TRUE(wait->isHidden());
    EXPECT_TRUE(root.backButton()->isEnabled());
    EXPECT_TRUE(root.googleButton()->isEnabled());
}

// The focus on a sign-in button stays with the sign-in: on the waiting flow's Cancel while the
// buttons are disabled, back on the button when the flow fails; never on the window's close button.
TEST(SetupViewsTest, TheFocusFollowsASignInThatStartsAndFails)
{
    SetupFixture f;
    f.build(SetupFacts::atStart(false, false));
    SetupWindow window(new SetupRootView(*f.model, f.scheduler, {}));
    auto *root = window.findChild<SetupRootView *>();
    window.show();
    window.activateWindow();
    // Focus is only meaningful in an active window, so the test stops here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    root->pressReturn();
    ASSERT_EQ(f.model->page(), SetupPage::Login);
    QCoreApplication::processEvents();
    // Keyboard focus, as from a user tabbing to the button.
    root->googleButton()->setFocus(Qt::TabFocusReason);
    auto *wait = root->findChild<SignInWaitRow *>();

    // Space on the focused button starts the flow, as a user would.
    QTest::keyClick(root->googleButton(), Qt::Key_Space);
    ASSERT_EQ(f.login->googleStarts, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), wait->cancelButton());

    // A failed end with a message returns focus to the button that started it.
    f.login->set(false, false, QStringLiteral("Sign-in failed."));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), root->googleButton());
    EXPECT_NE(QApplication::focusWidget(), window.closeButton());
}

TEST(SetupViewsTest, SignInPageKeepsItsErrorLineAndOffersOnlySafeLinks)
{
    SetupFixture f;
    f.build(SetupFacts::atStart(false, false));
    SetupLoginPage page(*f.login);
    // The empty error line holds a single space, so its height is reserved before any message
    // arrives.
    EXPECT_EQ(page.errorLabel()->text(), " ");
    const int height = page.errorLabel()->sizeHint().height();
    f.login->set(false, false, QStringLiteral("Sign-in failed."));
    EXPECT_EQ(page.errorLabel()->text(), "Sign-in failed.");
    EXPECT_EQ(page.errorLabel()->sizeHint().height(), height);

    // Only https with a host and mailto with an address pass; plain http, file, script, empty
    // targets and the app's own scheme are refused.
    EXPECT_TRUE(setupParts::isOpenableLink("https://example.com/terms"));
    EXPECT_TRUE(setupParts::isOpenableLink("mailto:help@example.com"));
    for (const char *link : {"http://example.com", "file:///etc/passwd", "javascript:alert(1)", "https://", "mailto:",
                             "brevilox-auth://x"}) {
        EXPECT_FALSE(setupParts::isOpenableLink(QString::fromLatin1(link))) << link;
    }
    // Converting the markdown keeps the accepted link's target and drops the refused one.
    const QString html = setupParts::markdownToHtml("[a](https://example.com/a) and [b](file:///etc/passwd)");
    EXPECT_TRUE(html.contains("https://example.com/a"));
    EXPECT_FALSE(html.contains("file:///etc/passwd"));
}

} // namespace
} // namespace brevilox
