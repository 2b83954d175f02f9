/*
 * Tests AboutPane in three parts: a static rule that opens only https and restricted mailto links,
 * a version text that shows absent parts as question marks, and the pane's buttons. Fixed rows
 * open constant addresses without starting remote configuration. Document rows open a default
 * address until a RemoteConfigManager fetch succeeds and is activated, and after that the fetched
 * value, which still passes through the same rule. The fake remote records fetches and completes
 * the pending one on demand, so the tests can check that one fetch is made per run. That fetch is
 * started either by the first document press or by showing the pane.
 */
#include "shell/settings/AboutPane.h"

#include "fakes/FakeRemoteConfig.h"
#include "fakes/FakeWorkspace.h"
#include "shell/lifecycle/RemoteConfigManager.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox::test {
namespace {

using Link = AboutPane::Link;

class AboutPaneTest : public ::testing::Test {
protected:
    // Clicks the pane's real button for the link, so the whole path from button to workspace is
    // exercised.
    void press(Link link) { QTest::mouseClick(pane.linkButton(link), Qt::LeftButton); }

    FakeWorkspace workspace;
    FakeRemoteConfig remote;
    RemoteConfigManager manager{remote};
    // Members are built in declaration order: the manager needs the remote, and the pane needs the
    // workspace and the manager.
    AboutPane pane{workspace, manager, QStringLiteral("2.4"), QStringLiteral("61")};
};

TEST(AboutPaneLinkRuleTest, OnlyHttpsAndMailtoOpen)
{
    struct Case {
        std::optional<QUrl> url;
        bool opens;
    };
    // Scheme case does not matter. A mailto link may carry a subject and a body, but not attach,
    // Attachment or bcc; an uppercase scheme does not let an attachment through.
    const QList<Case> cases{
        {QUrl("https://brevilox.com/terms"), true},
        {QUrl("HTTPS://brevilox.com/terms"), true},
        {QUrl("mailto:hello@brevilox.com"), true},
        {QUrl("mailto:hello@brevilox.com?subject=Hi&body=Hello"), true},
        // A mail link carries a message, nothing else: no attachment, no copies to others.
        {QUrl("mailto:hello@brevilox.com?attach=/etc/passwd"), false},
        {QUrl("MAILTO:hello@brevilox.com?subject=Hi&Attachment=%2Fetc%2Fpasswd"), false},
        {QUrl("mailto:hello@brevilox.com?bcc=someone@example.com"), false},
        {QUrl("http://brevilox.com/terms"), false},
        {QUrl("file:///etc/passwd"), false},
        {QUrl("javascript:alert(1)"), false},
        {QUrl("brevilox.com/terms"), false}, // no scheme
        {std::nullopt, false},
    };
    for (const Case &c : cases) {
        // A new workspace for each case, so the opened count belongs to that case alone.
        FakeWorkspace workspace;
        // openLink returns whether it opened, and the workspace must hold one URL exactly when it
        // says so.
        EXPECT_EQ(AboutPane::openLink(workspace, c.url), c.opens) << (c.url ? c.url->toString().toStdString() : "none");
        EXPECT_EQ(workspace.openedUrls.size(), c.opens ? 1 : 0);
    }
}

TEST(AboutPaneVersionTest, AbsentPartsShowAsQuestionMarks)
{
    EXPECT_EQ(AboutPane::versionDescription(QStringLiteral("2.4"), QStringLiteral("61")), "2.4 (61)");
    EXPECT_EQ(AboutPane::versionDescription(QStringLiteral("2.4"), std::nullopt), "2.4 (?)");
    // Each absent part becomes a question mark on its own, and the parenthesised form is kept
    // either way.
    EXPECT_EQ(AboutPane::versionDescription(std::nullopt, std::nullopt), "? (?)");
}

TEST_F(AboutPaneTest, TheVersionLineAndTheFixedRowsNeverTouchRemoteConfiguration)
{
    EXPECT_EQ(pane.versionLine(), "Version: 2.4 (61)");
    press(Link::Contact);
    press(Link::Instagram);
    press(Link::Website);
    EXPECT_EQ(workspace.openedUrls, (QList<QUrl>{QUrl(AboutPane::kContactAddress), QUrl(AboutPane::kInstagramAddress),
                                                 QUrl(AboutPane::kWebsiteAddress)}));
    // Neither the version line nor the fixed rows started the manager, so no fetch was made.
    EXPECT_FALSE(manager.isStarted());
    EXPECT_EQ(remote.fetches, 0);
}

TEST_F(AboutPaneTest, TheFirstDocumentPressOpensTheDefaultAndStartsTheOneFetch)
{
    // These values become visible only after a fetch and activation, so the first press below
    // still gets the default.
    remote.remoteValues = {{RemoteConfigManager::kPrivacyPolicyKey, "https://docs.example.com/privacy"},
                           {RemoteConfigManager::kTermsOfServiceKey, "http://docs.example.com/terms"}};
    press(Link::TermsOfService);
    EXPECT_EQ(workspace.openedUrls, QList<QUrl>{QUrl(RemoteConfigManager::kDefaultTermsOfServiceURL)});
    EXPECT_EQ(remote.fetches, 1);
    // The fetch asks for a minimum interval of one hour.
    EXPECT_EQ(remote.minimumInterval, std::chrono::seconds(3600));

    // A successful fetch is activated exactly once.
    remote.pending.succeed(true);
    EXPECT_EQ(remote.activations, 1);
    press(Link::PrivacyPolicy);
    EXPECT_EQ(workspace.openedUrls.last(), QUrl("https://docs.example.com/privacy"));
    press(Link::TermsOfService); // now plain http: not opened
    EXPECT_EQ(workspace.openedUrls.size(), 2);
    // Later presses reuse the fetched values without a second fetch.
    EXPECT_EQ(remote.fetches, 1);
}

TEST_F(AboutPaneTest, ShowingThePaneStartsTheFetchSoThatTheFirstPressFindsItsResult)
{
    remote.remoteValues = {{RemoteConfigManager::kTermsOfServiceKey, "https://docs.example.com/terms"}};
    // Showing the pane alone starts the fetch, before any press.
    pane.show();
    EXPECT_EQ(remote.fetches, 1);
    remote.pending.succeed(true);
    press(Link::TermsOfService);
    EXPECT_EQ(workspace.openedUrls, QList<QUrl>{QUrl("https://docs.example.com/terms")});
    pane.hide();
    pane.show();
    EXPECT_EQ(remote.fetches, 1) << "one fetch for the run";
}

TEST_F(AboutPaneTest, AFailedFetchKeepsTheDefaultsAndAnEmptyValueOpensNothing)
{
    press(Link::PrivacyPolicy);
    // A failed fetch is never activated, so both presses below open the default.
    remote.pending.succeed(false);
    EXPECT_EQ(remote.activations, 0);
    press(Link::PrivacyPolicy);
    EXPECT_EQ(workspace.openedUrls,
              (QList<QUrl>{QUrl(RemoteConfigManager::kDefaultPrivacyPolicyURL),
                           QUrl(RemoteConfigManager::kDefaultPrivacyPolicyURL)}));
    // An empty active value opens nothing and does not fall back to the default.
    remote.active = {{RemoteConfigManager::kPrivacyPolicyKey, QString()}};
    press(Link::PrivacyPolicy);
    EXPECT_EQ(workspace.openedUrls.size(), 2);
}

} // namespace
} // namespace brevilox::test
