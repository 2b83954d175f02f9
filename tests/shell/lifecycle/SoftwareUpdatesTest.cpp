#include "shell/lifecycle/SoftwareUpdates.h"

#include "fakes/FakeUpdateChecker.h"
#include "support/ManualScheduler.h"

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
        p.showDialog = [this](const QString &title, const QString &, const std::optional<QUrl> &) {
            shown << "dialog: " + title;
        };
        p.showTrayMessage = [this](const QString &title, const QString &text) { shown << "tray: " + title + " / " + text; };
        return p;
    }

    ManualScheduler scheduler;
    FakeUpdateChecker checker;
    QStringList shown;
    SoftwareUpdates updates{checker, scheduler, QStringLiteral("1.0.0"), presenter()};
};

TEST_F(SoftwareUpdatesTest, AUserCheckComesToTheFrontWithADialogWhateverTheOutcome)
{
    for (const auto &[kind, title] : {std::pair{Kind::UpdateAvailable, "A new version of Brevilox is available"},
                                      std::pair{Kind::UpToDate, "Brevilox is up to date"},
                                      std::pair{Kind::Failed, "Could not check for updates"}}) {
        shown.clear();
        updates.checkForUpdates();
        checker.settle(kind, "1.1.0");
        EXPECT_EQ(shown, (QStringList{"activate", QStringLiteral("dialog: ") + title}));
    }
}

TEST_F(SoftwareUpdatesTest, ScheduledChecksAnnounceANewerVersionOnceInTheTrayWithoutActivating)
{
    updates.start();
    scheduler.advance(SoftwareUpdates::kFirstCheckDelay);
    ASSERT_EQ(checker.checks, 1);
    checker.settle(Kind::UpToDate, "1.0.0");
    EXPECT_TRUE(shown.isEmpty());

    scheduler.advance(SoftwareUpdates::kCheckInterval);
    checker.settle(Kind::UpdateAvailable, "1.1.0");
    EXPECT_EQ(shown, QStringList{"tray: A new version of Brevilox is available / Brevilox 1.1.0 is available (you have "
                                 "1.0.0). Install it with your system's package manager."});
    scheduler.advance(SoftwareUpdates::kCheckInterval);
    checker.settle(Kind::UpdateAvailable, "1.1.0");
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(SoftwareUpdatesTest, AUserCheckDuringAScheduledOneIsAnsweredByIt)
{
    updates.scheduledCheck();
    updates.checkForUpdates();
    EXPECT_EQ(checker.checks, 1);
    checker.settle(Kind::UpdateAvailable, "2.0.0");
    EXPECT_EQ(shown, (QStringList{"activate", "dialog: A new version of Brevilox is available"}));
}

} // namespace
} // namespace brevilox::test
