/*
 * Tests the command bar view: its run button, its row of modifier chips and the ways a chip's
 * choice is cleared. The fixture hosts one bar over the shared panel model; each test drives the
 * model, the selection and the fake processor from PanelViewFixture, then reads the bar's widgets
 * and counts processor calls. The run button follows the screen kind, whether text is captured and
 * whether a run is loading. Chips come from the chosen command's categories; clearing one saves an
 * empty choice and starts a new run only on the result screen.
 */
#include "panel/CommandBarView.h"

#include "panel/CommandRunButton.h"
#include "panel/PanelIconButton.h"
#include "design/BXPill.h"

#include "panel/PanelViewFixture.h"

#include <QSet>

namespace brevilox::test {
namespace {

class CommandBarViewTest : public PanelViewFixture {
protected:
    // The bar goes to the fixture's host() before any test body runs, so every test starts with it
    // in place.
    CommandBarViewTest() { host(bar); }

    // Linear search of the bar's (key, pill) pairs; it returns nullptr when the chosen command has
    // no chip of that key.
    BXPill *chip(const QString &key) const
    {
        for (const auto &[chipKey, pill] : bar->chips()) {
            if (chipKey == key) {
                return pill;
            }
        }
        return nullptr;
    }

    // Built over the fixture's model during member initialisation, before the constructor body
    // hosts it.
    CommandBarView *bar = new CommandBarView(model);
};

TEST_F(CommandBarViewTest, RunButtonFollowsScreenCanRunAndLoading)
{
    struct Case {
        Kind screen;
        bool captured;
        bool loading;
        bool enabled;
        qreal opacity;
        bool returnRuns;
    };
    // Enabled needs captured text and no run in progress; opacity falls to 0.5 only when nothing
    // is captured, so a loading button stays opaque while disabled; Return runs only on the
    // command screen with the button enabled.
    const std::vector<Case> cases = {
        {Kind::Command, true, false, true, 1.0, true},
        {Kind::Command, false, false, false, 0.5, false},
        {Kind::Command, true, true, false, 1.0, false}, // waiting only for its run: opaque, spinning
        {Kind::Result, true, false, true, 1.0, false},  // Return never runs off the command screen
        {Kind::Result, true, true, false, 1.0, false},
        {Kind::Empty, false, false, false, 0.5, false},
    };
    // Chosen once for the whole table, so every case expects the title "Rewrite".
    choose("rewrite");
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << int(c.screen) << " captured " << c.captured << " loading "
                                        << c.loading);
        // Each case starts with no result and no capture, so the previous case's state does not
        // leak; the capture, the run and the screen are then set in that order.
        model.resetResult();
        model.setCaptured(std::nullopt);
        if (c.captured) {
            capture();
        }
        if (c.loading) {
            // Starts a run so the model is loading; callsBefore is taken after it, so only what
            // Return does is counted.
            model.run(false);
        }
        model.setScreen(Screen{c.screen, {}});
        const size_t callsBefore = processor.calls.size();

        CommandRunButton *run = bar->runButton();
        EXPECT_EQ(run->isEnabled(), c.enabled);
        EXPECT_DOUBLE_EQ(run->opacity(), c.opacity);
        EXPECT_EQ(run->isLoading(), c.loading);
        EXPECT_EQ(run->isSpinning(), c.loading);
        EXPECT_EQ(run->title(), "Rewrite");

        // The count of calls made since callsBefore shows whether Return started a run: exactly
        // one when it should, none otherwise.
        press(Qt::Key_Return);
        EXPECT_EQ(processor.calls.size() - callsBefore, c.returnRuns ? 1u : 0u);
    }
}

TEST_F(CommandBarViewTest, NoCommandSelectedShowsAnEmptyDisabledHalfDrawnButton)
{
    capture();
    ASSERT_FALSE(selection.selectedCommand());
    EXPECT_EQ(bar->runButton()->title(), "");
    EXPECT_FALSE(bar->runButton()->isEnabled());
    EXPECT_DOUBLE_EQ(bar->runButton()->opacity(), 0.5);
}

TEST_F(CommandBarViewTest, ChipsFollowTheCommandsCategoriesAndOpenTheirPickers)
{
    choose("grammar");
    EXPECT_TRUE(bar->chips().isEmpty());
    // A command with no categories hides the row rather than leaving it empty.
    EXPECT_TRUE(bar->chipRow()->isHidden()); // no empty row above the split button

    choose("reply");
    QStringList keys;
    for (const auto &entry : bar->chips()) {
        keys << entry.first;
    }
    // The chips keep the order of the command's categories.
    EXPECT_EQ(keys, (QStringList{"stance", "tone", "format", "recipient"}));
    EXPECT_FALSE(bar->chipRow()->isHidden());
    EXPECT_EQ(chip("tone")->pillText(), "🎭 Tone");

    // On the empty wall too, chips and the chevron still open the pickers.
    model.setScreen(Screen::empty());
    // Even from the empty screen, a chip opens the modifier picker of its own category.
    chip("format")->click();
    EXPECT_EQ(model.screen(), Screen::modifierPicker(prompts.modifierCategories().value("format")));
    bar->chevronButton()->click();
    EXPECT_EQ(model.screen().kind, Kind::CommandPicker);
}

TEST_F(CommandBarViewTest, ClearingAChipOnTheCommandScreenSavesAnEmptyChoiceAndStartsNothing)
{
    capture();
    choose("rewrite");
    selection.toggleQuery(option("tone", "friendly"), "tone");
    model.setScreen(Screen::command());
    BXPill *tone = chip("tone");
    ASSERT_TRUE(tone->isChecked());
    ASSERT_TRUE(tone->hasClearButton());
    EXPECT_EQ(tone->pillText(), "Friendly");

    // The click lands on the centre of the pill's clear-button rectangle; processing events lets
    // the clear's handling finish before the checks.
    QTest::mouseClick(tone, Qt::LeftButton, {}, tone->clearButtonRect().center().toPoint());
    QCoreApplication::processEvents();

    // The cleared category keeps its entry with an empty value, both in the selection and in what
    // the prompts store saved.
    ASSERT_TRUE(selection.selectedModifiers().contains("tone")); // the entry stays, empty
    EXPECT_TRUE(selection.selectedModifiers().value("tone").isEmpty());
    EXPECT_TRUE(prompts.loadSelection().modifierKeys.value("tone").isEmpty());
    EXPECT_TRUE(processor.calls.empty());
    EXPECT_EQ(model.screen().kind, Kind::Command);
    // The chip is updated in place, not rebuilt, so the pointer taken before the click still names
    // it.
    EXPECT_EQ(chip("tone"), tone); // the same chip, updated
    EXPECT_EQ(tone->pillText(), "🎭 Tone");
    EXPECT_FALSE(tone->isChecked());
    EXPECT_FALSE(tone->hasClearButton());
}

TEST_F(CommandBarViewTest, ClearingAChipOnTheResultScreenRunsAgainWithTheReducedChoice)
{
    capture();
    choose("rewrite");
    selection.toggleQuery(option("tone", "friendly"), "tone");
    runAndAnswer("Hello world");
    ASSERT_EQ(model.screen().kind, Kind::Result);

    // Two calls: the run that produced the result, and the new run with "tone" now empty.
    bar->clearChip("tone");

    ASSERT_EQ(processor.calls.size(), 2u);
    EXPECT_TRUE(model.isLoading());
    EXPECT_TRUE(chosen("tone").isEmpty());
}

} // namespace
} // namespace brevilox::test

namespace brevilox::test {
namespace {

// Chips that do not fit one row wrap onto the next, each whole and unelided; from the keyboard,
// Delete on a chosen chip is its clear button.
TEST_F(CommandBarViewTest, ChipsWrapWholeAndTheKeyboardClearsAChoice)
{
    capture();
    choose("reply");
    selection.toggleQuery(option("tone", "friendly"), "tone");
    model.setScreen(Screen::command());
    // 300 pixels is too narrow for the four reply chips, so they must wrap.
    bar->setFixedWidth(300); // the four chips do not fit one row
    bar->show();
    QCoreApplication::processEvents();
    QSet<int> rows;
    for (const auto &entry : bar->chips()) {
        BXPill *pill = entry.second;
        SCOPED_TRACE(entry.first.toStdString());
        // Each pill lies wholly inside the chip row, and its shown text equals its full text, so
        // none is elided.
        EXPECT_TRUE(bar->chipRow()->rect().contains(pill->geometry()));
        EXPECT_EQ(pill->displayedText(), pill->pillText());
        rows.insert(pill->geometry().top());
    }
    // More than one distinct top edge means the chips took more than one row.
    EXPECT_GT(rows.size(), 1);
    // The wrapped row still ends above the run button.
    EXPECT_LT(bar->chipRow()->geometry().bottom(), bar->runButton()->geometry().top());

    // Tab focus is what a keyboard user would have; Delete on the focused, chosen chip then clears
    // it, and the screen stays on the command.
    chip("tone")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chip("tone"), Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(selection.selectedModifiers().value("tone").isEmpty());
    EXPECT_EQ(model.screen().kind, Kind::Command);
}

} // namespace
} // namespace brevilox::test
