/*
 * Tests SoftwareUpdates, which runs checks through an UpdateChecker and reports each outcome
 * through a Presenter of three callbacks. The fixture's presenter records every callback as a
 * string, and the fake checker completes a pending check only when settle is called, so each
 * outcome arrives at a chosen moment. A user check should bring the window forward and show a
 * dialog for every outcome. Scheduled checks should only post a tray message for a newer version,
 * and only once, and a user check made during a scheduled one should be answered by it. The
 * desktop presenter's real message box is driven directly to show that it closes.
 */
#include "shell/lifecycle/SoftwareUpdates.h"

#include "fakes/FakeUpdateChecker.h"
#include "fakes/FakeWorkspace.h"
#include "support/ManualScheduler.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox::test {
namespace {

using Kind = UpdateChecker::Outcome::Kind;

class SoftwareUpdatesTest : public ::testing::Test {
protected:
    SoftwareUpdates::Presenter presenter()
    {
        SoftwareUpdates::Presenter p;
        p.activate = [this] { shown << "activate"; };
        // The text and the release-notes page are ignored; the title alone identifies the dialog.
        p.showDialog = [this](const QString &title, const QString &, const std::optional<QUrl> &) {
            shown << "dialog: " + title;
        };
        p.showTrayMessage = [this](const QString &title, const QString &text) { shown << "tray: " + title + " / " + text; };
        return p;
    }

    ManualScheduler scheduler;
    FakeUpdateChecker checker;
    QStringList shown;
    // Declared last, so the checker, scheduler and the list the presenter writes to are built
    // before it.
    SoftwareUpdates updates{checker, scheduler, QStringLiteral("1.0.0"), presenter()};
};

TEST_F(SoftwareUpdatesTest, AUserCheckComesToTheFrontWithADialogWhateverTheOutcome)
{
    for (const auto &[kind, title] : {std::pair{Kind::UpdateAvailable, "A new version of Brevilox is available"},
                                      std::pair{Kind::UpToDate, "Brevilox is up to date"},
                                      std::pair{Kind::Failed, "Could not check for updates"}}) {
        shown.clear();
        updates.checkForUpdates();
        // settle ends the pending check with that kind and reports the given version as the latest
        // one.
        checker.settle(kind, "1.1.0");
        EXPECT_EQ(shown, (QStringList{"activate", QStringLiteral("dialog: ") + title}));
    }
}

TEST_F(SoftwareUpdatesTest, ScheduledChecksAnnounceANewerVersionOnceInTheTrayWithoutActivating)
{
    updates.start();
    // Nothing runs before kFirstCheckDelay; then exactly one check starts.
    scheduler.advance(SoftwareUpdates::kFirstCheckDelay);
    ASSERT_EQ(checker.checks, 1);
    checker.settle(Kind::UpToDate, "1.0.0");
    // An up-to-date result from a scheduled check shows nothing at all.
    EXPECT_TRUE(shown.isEmpty());

    scheduler.advance(SoftwareUpdates::kCheckInterval);
    checker.settle(Kind::UpdateAvailable, "1.1.0");
    EXPECT_EQ(shown, QStringList{"tray: A new version of Brevilox is available / Brevilox 1.1.0 is available (you have "
                                 "1.0.0). Install it with your system's package manager."});
    scheduler.advance(SoftwareUpdates::kCheckInterval);
    checker.settle(Kind::UpdateAvailable, "1.1.0");
    // The same newer version, seen again, is not announced a second time.
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(SoftwareUpdatesTest, AUserCheckDuringAScheduledOneIsAnsweredByIt)
{
    updates.scheduledCheck();
    updates.checkForUpdates();
    // The user's request started no check of its own.
    EXPECT_EQ(checker.checks, 1);
    checker.settle(Kind::UpdateAvailable, "2.0.0");
    EXPECT_EQ(shown, (QStringList{"activate", "dialog: A new version of Brevilox is available"}));
}

// The desktop's box, with and without the release notes' button: Esc and the window's close button
// close it (a box that refuses to close also refuses the application's quit).
TEST(SoftwareUpdatesBoxTest, TheBoxClosesOnEscAndOnItsCloseButton)
{
    FakeWorkspace workspace;
    const SoftwareUpdates::Presenter presenter = SoftwareUpdates::desktopPresenter(workspace, {});
    for (const std::optional<QUrl> &page : {std::optional<QUrl>(), std::optional<QUrl>(QUrl("https://brevilox.com/r"))}) {
        for (const bool byEsc : {true, false}) {
            SCOPED_TRACE(testing::Message() << (page ? "with notes, " : "without notes, ") << (byEsc ? "Esc" : "close"));
            presenter.showDialog(QStringLiteral("Title"), QStringLiteral("Text"), page);
            QMessageBox *box = nullptr;
            // Searches the visible top-level widgets for a message box; if several are visible,
            // the last one found is used.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *candidate = qobject_cast<QMessageBox *>(widget); candidate && candidate->isVisible()) {
                    box = candidate;
                }
            }
            ASSERT_NE(box, nullptr);
            // A notes page adds a second button beside the default one.
            EXPECT_EQ(box->buttons().size(), page ? 2 : 1);
            if (byEsc) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                EXPECT_TRUE(box->close());
            }
            EXPECT_FALSE(box->isVisible());
            // Any widget scheduled for deletion is destroyed now, so the next search cannot find
            // the old box.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Neither way of closing opens the notes page.
    EXPECT_TRUE(workspace.openedUrls.isEmpty());
}

} // namespace
} // namespace brevilox::test
