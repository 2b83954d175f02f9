/*
 * Drives StylePane as a shown, active window that switches between a sign-in prompt and a
 * StyleEditor as the harness's identity user changes. It checks chips, footer buttons, the toast,
 * the add sheet, the chip menu and drop handling. The fixture builds the pane on first use, so
 * whatever is stored or signed in before that call decides what the pane first shows. Tests act
 * both through real Qt input (clicks, key presses, sent events) and directly on editor().model(),
 * then check that the widgets follow. signIns counts calls of the sign-in callback passed in
 * Dependencies.
 */
#include "shell/style/StylePane.h"

#include "design/BXToast.h"
#include "shell/settings/SettingsSignInPrompt.h"
#include "shell/style/StyleEditor.h"
#include "shell/style/StyleOptionChip.h"
#include "shell/style/StyleOptionSheet.h"

#include "shell/style/StyleTestHarness.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

using namespace brevilox;
using namespace brevilox::test;

namespace {

using Category = StyleModel::Category;

class StylePaneTest : public ::testing::Test {
protected:
    // Builds, sizes and shows the pane once, then waits until it is the active window so focus and
    // key events reach it. EXPECT is used rather than ASSERT because the function returns a
    // reference.
    StylePane &pane()
    {
        if (!m_pane) {
            m_pane = std::make_unique<StylePane>(StylePane::Dependencies{
                h.auth(), h.style(), h.scheduler, [this] { ++signIns; }, catalogue::reader()});
            m_pane->resize(560, 640);
            m_pane->show();
            m_pane->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(m_pane.get()));
        }
        return *m_pane;
    }

    // Dereferences pane().editor() without a check, so it may be called only while a user is
    // signed in.
    StyleEditor &editor() { return *pane().editor(); }

    // Chip names in their shown order, taken from the editor's chip list.
    QStringList chipNames(Category category)
    {
        QStringList names;
        for (StyleOptionChip *chip : editor().chips(category)) {
            names << chip->name();
        }
        return names;
    }

    StyleTestHarness h;
    int signIns = 0;

private:
    std::unique_ptr<StylePane> m_pane;
};

} // namespace

TEST_F(StylePaneTest, FollowsTheIdentityUserBetweenPromptAndEditor)
{
    // The user is cleared before the pane is first built, so the pane starts with the prompt.
    h.identity.user.reset();
    ASSERT_TRUE(pane().prompt());
    EXPECT_FALSE(pane().editor());
    EXPECT_EQ(pane().prompt()->message(), "Sign in to personalise your writing style.");
    QTest::mouseClick(pane().prompt()->signInButton(), Qt::LeftButton);
    EXPECT_EQ(signIns, 1);

    // setUser also restores the backend session, after which the editor replaces the prompt.
    h.setUser(IdentityClient::User{"uid-1", QStringLiteral("ada@example.com"), std::nullopt});
    ASSERT_TRUE(pane().editor());
    EXPECT_FALSE(pane().prompt());
    editor().model().toggleOption("Casual", Category::Tone);

    h.setUser(std::nullopt);
    EXPECT_TRUE(pane().prompt());
    h.setUser(IdentityClient::User{"uid-1", QStringLiteral("ada@example.com"), std::nullopt});
    ASSERT_TRUE(pane().editor());
    // Signing out and back in rebuilds the editor from stored state, so the earlier toggle is
    // gone.
    EXPECT_FALSE(editor().model().hasUnsavedChanges()) << "signing out dropped the unsaved change";
}

TEST_F(StylePaneTest, AnotherAccountsPreferencesReplaceAnUntouchedEditor)
{
    StylePreferences first;
    first.tone = QList<ModifierOption>{option("Pirate", "Arr")};
    h.store(first);
    EXPECT_TRUE(chipNames(Category::Tone).contains("Pirate"));

    // The next account's choices arrive after its sign-in: the untouched editor shows them.
    StylePreferences second;
    second.tone = QList<ModifierOption>{option("Robot", "Beep")};
    // New preferences arriving from the service after processEvents replace the chips of an editor
    // with no unsaved changes.
    h.style().setPreferences(second);
    QCoreApplication::processEvents();
    EXPECT_TRUE(chipNames(Category::Tone).contains("Robot"));
    EXPECT_FALSE(chipNames(Category::Tone).contains("Pirate"));

    // An editor with the user's own changes keeps them.
    editor().model().toggleOption("Casual", Category::Tone);
    // Once the user has changed something, incoming preferences are ignored, so Robot stays and
    // the change is kept.
    h.style().setPreferences(first);
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor().model().hasUnsavedChanges());
    EXPECT_TRUE(chipNames(Category::Tone).contains("Robot"));
}

// Another account never sees the previous one's choices, whether it signs in after a sign-out,
// straight over an editor with unsaved changes, or before the pane is first built; its session
// brings no preferences here.
TEST_F(StylePaneTest, AnotherAccountStartsFromTheBuiltInsNotThePreviousAccountsChoices)
{
    // The two users differ by uid and e-mail.
    const IdentityClient::User ada{"uid-1", QStringLiteral("ada@example.com"), std::nullopt};
    const IdentityClient::User bob{"uid-2", QStringLiteral("bob@example.com"), std::nullopt};
    StylePreferences adas;
    adas.tone = QList<ModifierOption>{option("Pirate", "Arr")};
    h.store(adas);
    ASSERT_TRUE(chipNames(Category::Tone).contains("Pirate"));

    // Signing out and then in as Bob shows none of Ada's stored choices.
    h.setUser(std::nullopt);
    h.setUser(bob);
    ASSERT_TRUE(pane().editor());
    EXPECT_FALSE(chipNames(Category::Tone).contains("Pirate"));

    // Ada again, with her choices from her session; then Bob straight over her unsaved change.
    h.setUser(ada);
    h.style().setPreferences(adas);
    QCoreApplication::processEvents();
    ASSERT_TRUE(chipNames(Category::Tone).contains("Pirate"));
    editor().model().toggleOption("Casual", Category::Tone);
    // Bob signs in directly over Ada's unsaved toggle, without a sign-out in between.
    h.setUser(bob);
    QCoreApplication::processEvents();
    ASSERT_TRUE(pane().editor());
    EXPECT_FALSE(chipNames(Category::Tone).contains("Pirate"));
    EXPECT_FALSE(editor().model().hasUnsavedChanges());
}

TEST_F(StylePaneTest, APaneFirstBuiltAfterAnAccountSwitchShowsNoneOfThePreviousChoices)
{
    StylePreferences adas;
    adas.tone = QList<ModifierOption>{option("Pirate", "Arr")};
    h.store(adas);
    h.auth(); // the services run from the start; the settings window comes later
    h.setUser(std::nullopt);
    h.setUser(IdentityClient::User{"uid-2", QStringLiteral("bob@example.com"), std::nullopt});
    ASSERT_TRUE(pane().editor());
    EXPECT_FALSE(chipNames(Category::Tone).contains("Pirate"));
}

TEST_F(StylePaneTest, FooterFollowsUnsavedChangesAndRevertRebuildsWithoutARequest)
{
    StylePreferences stored;
    stored.tone = QList<ModifierOption>{option("Pirate", "Arr")};
    h.store(stored);
    QPushButton *save = editor().saveButton();
    // With nothing changed, both Save and Revert start disabled.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(editor().revertButton()->isEnabled());

    // Ctrl+S does nothing while Save is disabled.
    QTest::keyClick(&editor(), Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.server.requests().isEmpty());

    // A click on a chip toggles it, enabling both buttons; a second click restores the stored
    // state and disables Save again.
    QTest::mouseClick(editor().chip("Casual", Category::Tone), Qt::LeftButton);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(editor().revertButton()->isEnabled());
    QTest::mouseClick(editor().chip("Casual", Category::Tone), Qt::LeftButton);
    EXPECT_FALSE(save->isEnabled());

    // Edits of every kind, then Revert: the stored state again, and nothing sent.
    StyleModel &model = editor().model();
    model.toggleOption("Pirate", Category::Tone);
    model.moveOption("Casual", "Pirate", Category::Tone);
    model.deleteOption("Friendly", Category::Tone);
    model.beginAddOption(Category::Format);
    model.setNewOptionText("Haiku");
    model.addOption();
    // Revert restores the stored order, with Pirate first and then the built-ins. The Format list
    // drops Haiku, and no request is sent.
    QTest::mouseClick(editor().revertButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(pane().generation(), 1);
    EXPECT_EQ(chipNames(Category::Tone), (QStringList{"Pirate", "Professional", "Friendly", "Casual"}));
    EXPECT_EQ(chipNames(Category::Format), (QStringList{"Email", "Bullet points"}));
    EXPECT_FALSE(editor().saveButton()->isEnabled());
    EXPECT_TRUE(h.server.requests().isEmpty());
}

TEST_F(StylePaneTest, SaveDisablesTheFooterWhileItRunsAndShowsTheToast)
{
    LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::json(200, "{}");
    // The 150 ms delay keeps the save running long enough to see the footer disabled.
    slow.delayMs = 150;
    h.server.enqueue("/saveStylePreferences", slow);
    QTest::mouseClick(editor().chip("Casual", Category::Tone), Qt::LeftButton);
    // With Save enabled, Ctrl+S starts a save.
    QTest::keyClick(&editor(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(editor().model().isSaving());
    EXPECT_FALSE(editor().saveButton()->isEnabled());
    EXPECT_FALSE(editor().revertButton()->isEnabled());
    ASSERT_TRUE(StyleTestHarness::waitFor([this] { return !editor().model().isSaving(); }));
    EXPECT_EQ(h.server.requests().size(), 1);
    EXPECT_TRUE(editor().toast()->isShowing());
    EXPECT_EQ(editor().toast()->message(), "Preference saved!");
    // After a complete save nothing is left unsaved, so Save stays disabled.
    EXPECT_FALSE(editor().saveButton()->isEnabled());
    // The toast's hiding runs on the harness's ManualScheduler, so advancing it by 2000 ms hides
    // the toast without waiting in real time.
    h.scheduler.advance(std::chrono::milliseconds(2000));
    EXPECT_FALSE(editor().toast()->isShowing());
    EXPECT_FALSE(editor().model().showToast());
}

TEST_F(StylePaneTest, OnlyCustomChipsCarryADescriptionAndTheirTitleAsTyped)
{
    StylePreferences stored;
    stored.tone = QList<ModifierOption>{option("Pirate", "Arr"), option("plain"), option("casual")};
    h.store(stored);
    StyleOptionChip *custom = editor().chip("Pirate", Category::Tone);
    EXPECT_EQ(custom->toolTip(), "Arr");
    // A custom option stored without a description shows an empty tooltip.
    EXPECT_EQ(editor().chip("plain", Category::Tone)->toolTip(), "");
    // "casual" matches the built-in Casual, so it gets no tooltip and no menu, although its chip
    // is found under the name as stored.
    StyleOptionChip *builtIn = editor().chip("casual", Category::Tone);
    EXPECT_EQ(builtIn->toolTip(), "");
    const auto rightClick = [](StyleOptionChip *chip) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), chip->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(chip, &event);
    };
    rightClick(builtIn);
    editor().showChipMenu(*builtIn, builtIn->mapToGlobal(QPoint()));
    // Neither a context-menu event nor a direct showChipMenu call opens a menu for a built-in
    // chip.
    EXPECT_TRUE(editor().findChildren<QMenu *>().isEmpty());
    rightClick(custom);
    const QList<QMenu *> menus = editor().findChildren<QMenu *>();
    ASSERT_EQ(menus.size(), 1);
    const QList<QAction *> items = menus.first()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "Edit");
    EXPECT_EQ(items[1]->text(), "Delete");
    // Triggering Delete removes the custom chip from the Tone list at once.
    items[1]->trigger();
    EXPECT_FALSE(editor().chip("Pirate", Category::Tone));
    menus.first()->close();
    EXPECT_TRUE(custom->isOptionEnabled());
    // Professional is disabled because the stored tone list did not include it.
    EXPECT_FALSE(editor().chip("Professional", Category::Tone)->isOptionEnabled());
}

TEST_F(StylePaneTest, AddSheetSubmitsOnceOnReturnAndIgnoresABlankName)
{
    // The sheet title and placeholder follow the category whose add button was clicked.
    QTest::mouseClick(editor().addButton(Category::Format), Qt::LeftButton);
    StyleOptionSheet *sheet = editor().addSheet();
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->title(), "Add Format");
    EXPECT_EQ(sheet->nameField()->placeholderText(), "Enter a new format");
    EXPECT_TRUE(sheet->nameField()->hasFocus());

    QTest::keyClicks(sheet->nameField(), "   ");
    // A name of spaces only leaves submit disabled, and Return then neither closes the sheet nor
    // adds a chip.
    EXPECT_FALSE(sheet->submitButton()->isEnabled());
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(chipNames(Category::Format).size(), 2);

    sheet->nameField()->clear();
    QTest::keyClicks(sheet->nameField(), "Haiku");
    QTest::keyClicks(sheet->descriptionField(), "Five, seven, five");
    // Return in the description field also submits, appending Haiku with its description as
    // tooltip.
    QTest::keyClick(sheet->descriptionField(), Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(chipNames(Category::Format), (QStringList{"Email", "Bullet points", "Haiku"}));
    EXPECT_EQ(editor().chip("Haiku", Category::Format)->toolTip(), "Five, seven, five");

    // Escape closes like Cancel; the typed text stays in the model until the next sheet.
    QTest::mouseClick(editor().addButton(Category::Tone), Qt::LeftButton);
    // The same sheet object is reused for the Tone category.
    QTest::keyClicks(sheet->nameField(), "Draft");
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(editor().model().showAddSheet());
    EXPECT_EQ(editor().model().newOptionText(), "Draft");
}

TEST_F(StylePaneTest, ChipsAreMovedInPlaceNotRebuilt)
{
    const QList<StyleOptionChip *> before = editor().chips(Category::Tone);
    editor().model().moveOption("Professional", "Casual", Category::Tone);
    const QList<StyleOptionChip *> after = editor().chips(Category::Tone);
    // Moving Professional onto Casual reuses the same chip widgets, now ordered Friendly, Casual,
    // Professional, which is before[1], before[2], before[0].
    EXPECT_EQ(after, (QList<StyleOptionChip *>{before[1], before[2], before[0]}));
    QCoreApplication::processEvents();
    // Positions update only after events are processed, after which the first chip lies left of
    // the last.
    EXPECT_LT(after[0]->x(), after[2]->x());
}

TEST_F(StylePaneTest, AForeignDragIsAcceptedOnAChipAndMovesNothing)
{
    // A stale dragged option (as a drag that ended off a chip would leave) and text dragged in
    // from another application: the drop target accepts it, nothing moves.
    editor().model().setDraggedOption(QStringLiteral("Professional"));
    StyleOptionChip *target = editor().chip("Casual", Category::Tone);
    QMimeData mime;
    mime.setText("dragged from elsewhere");
    // Plain text mime data, unlike a drag of one of the editor's own chips.
    QDragEnterEvent enter(target->rect().center(), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(chipNames(Category::Tone), (QStringList{"Professional", "Friendly", "Casual"}));

    QDropEvent drop(QPointF(target->rect().center()), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The drop clears the stale dragged option even though nothing moved.
    EXPECT_EQ(editor().model().draggedOption(), std::nullopt);
    EXPECT_EQ(chipNames(Category::Tone), (QStringList{"Professional", "Friendly", "Casual"}));
}
