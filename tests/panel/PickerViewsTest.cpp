/*
 * Drives the command, language and modifier picker views through the fixture's view model,
 * selection and processor. Before each test the fixture captures text and chooses "rewrite".
 * `open` sets the model's screen, builds the view for that screen's kind and hosts it in an active
 * window. A test then clicks chips, back or Done, or presses Return, and checks the next screen
 * kind, the selected command and sub-commands, the options chosen per category, and how many
 * processor calls were made.
 */
#include "panel/CommandPickerView.h"
#include "panel/LanguagePickerView.h"
#include "panel/ModifierPickerView.h"

#include "panel/PanelIconButton.h"
#include "panel/PickerChipGrid.h"
#include "panel/PickerHeader.h"
#include "design/BXButton.h"
#include "design/BXPill.h"

#include "panel/PanelViewFixture.h"

#include <QLabel>

namespace brevilox::test {
namespace {

class PickerViewsTest : public PanelViewFixture {
protected:
    // Every test starts with text captured and "rewrite" selected; `ChipTaps` repeats the choice
    // for each case because earlier cases change it.
    PickerViewsTest()
    {
        capture();
        choose("rewrite");
    }

    // A category the catalogue does not hold, with a description key no table has.
    static QueryCategory strayCategory()
    {
        QueryCategory mood;
        mood.key = "mood";
        mood.title = "Mood";
        mood.description = "mood.description.unknown";
        // A single custom query; the case table finds its chip by the text "Cheerful".
        mood.queries = {Query::custom("Cheerful")};
        return mood;
    }

    // The view of a picker screen, hosted in an active window.
    QWidget *open(const Screen &screen)
    {
        // The screen is set before the view is built, so the new view reads that screen from the
        // model.
        model.setScreen(screen);
        QWidget *view = nullptr;
        switch (screen.kind) {
        case Kind::CommandPicker:
            view = new CommandPickerView(model);
            break;
        case Kind::LanguagePicker:
            view = new LanguagePickerView(model);
            break;
        // Any kind other than the two pickers dereferences `screen.category`, so only a screen
        // that carries a category may reach this branch.
        default:
            view = new ModifierPickerView(model, scheduler, *screen.category);
            break;
        }
        host(view);
        return view;
    }
    // Returns the first chip grid found below the view; each picker is expected to hold one.
    static PickerChipGrid *gridOf(QWidget *view) { return view->findChild<PickerChipGrid *>(); }
    // Looks a category up by key in the prompts' modifier categories; `value()` gives a default
    // category when the key is unknown.
    Screen picker(const QString &category) { return Screen::modifierPicker(prompts.modifierCategories().value(category)); }
};

TEST_F(PickerViewsTest, ChipTaps)
{
    struct Case {
        const char *name;
        std::function<Screen()> screen;
        std::function<void()> before;
        QString chip;
        Kind after;
        QString command;
        QStringList languages;
        QString category;
        QStringList options;
        // The expected number of processor calls: 1 when the tap commits and runs, 0 when it only
        // toggles or moves to another screen.
        size_t runs;
    };
    const auto nothing = [] {};
    const std::vector<Case> cases = {
        {"command with languages opens the language picker, selecting nothing", [] { return Screen::commandPicker(); },
         nothing, "translate", Kind::LanguagePicker, "rewrite", {}, {}, {}, 0},
        {"another command is selected and committed", [] { return Screen::commandPicker(); }, nothing, "grammar",
         Kind::Result, "grammar", {}, {}, {}, 1},
        {"a language selects translate with it and commits", [] { return Screen::languagePicker(); }, nothing, "german",
         Kind::Result, "translate", {"german"}, {}, {}, 1},
        {"single choice: an option replaces the choice and commits", [&] { return picker("format"); },
         [&] { selection.toggleQuery(option("format", "email"), "format"); }, "bullets", Kind::Result, "rewrite", {},
         "format", {"bullets"}, 1},
        {"single choice: the chosen option is removed and commits", [&] { return picker("format"); },
         [&] { selection.toggleQuery(option("format", "email"), "format"); }, "email", Kind::Result, "rewrite", {},
         "format", {}, 1},
        {"multi choice: a tap only toggles", [&] { return picker("tone"); },
         [&] { selection.toggleQuery(option("tone", "casual"), "tone"); }, "friendly", Kind::ModifierPicker, "rewrite",
         {}, "tone", {"casual", "friendly"}, 0},
        {"a category the catalogue lost: the choice stays, a single choice still commits",
         [] { return Screen::modifierPicker(strayCategory()); }, nothing, "Cheerful", Kind::Result, "rewrite", {},
         "mood", {}, 1},
    };
    // Each case starts again from "rewrite" with no modifiers and no recorded calls, then applies
    // its own `before`, so no case depends on the one before it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.resetResult();
        choose("rewrite");
        selection.setSelectedModifiers({});
        processor.calls.clear();
        c.before();
        QWidget *view = open(c.screen());
        BXPill *pill = gridOf(view)->pill(c.chip);
        ASSERT_NE(pill, nullptr);

        pill->click();
        // Lets queued work that the click started finish before the results are read.
        QCoreApplication::processEvents();

        EXPECT_EQ(model.screen().kind, c.after);
        ASSERT_TRUE(selection.selectedCommand());
        EXPECT_EQ(selection.selectedCommand()->key, c.command);
        QStringList languages;
        // The selected sub-commands' keys are the chosen languages; an empty list means no
        // language was selected.
        if (selection.selectedSubCommands()) {
            for (const Command &sub : selection.selectedSubCommands()->subCommands) {
                languages << sub.key;
            }
        }
        EXPECT_EQ(languages, c.languages);
        // An empty category means the case does not check chosen options.
        if (!c.category.isEmpty()) {
            EXPECT_EQ(chosen(c.category), c.options);
        }
        EXPECT_EQ(processor.calls.size(), c.runs);
    }
}

TEST_F(PickerViewsTest, ChipsShowTheSelectionAndFollowIt)
{
    // "casual" is chosen before the view opens, so its chip must already show as checked.
    selection.toggleQuery(option("tone", "casual"), "tone");
    QWidget *view = open(picker("tone"));
    PickerChipGrid *grid = gridOf(view);
    ASSERT_EQ(grid->pills().size(), 3);
    BXPill *friendly = grid->pill("friendly");
    EXPECT_TRUE(grid->pill("casual")->isChecked());
    EXPECT_FALSE(friendly->isChecked());
    EXPECT_FALSE(friendly->hasClearButton());
    EXPECT_FALSE(friendly->hasCheckbox());

    friendly->click();
    // After the click the grid holds the same pill object, and only its checked state has changed.
    EXPECT_EQ(grid->pill("friendly"), friendly); // updated in place
    EXPECT_TRUE(friendly->isChecked());
}

TEST_F(PickerViewsTest, LanguagesAreThoseOfTranslateWhicheverCommandLedThere)
{
    // "translate" is chosen with "french" already picked, which the French chip must reflect.
    choose("translate", {"french"});
    QWidget *view = open(Screen::languagePicker());
    auto *picker = static_cast<LanguagePickerView *>(view);
    EXPECT_EQ(picker->header()->title(), "🌍 Translate");
    QStringList keys;
    for (BXPill *pill : gridOf(view)->pills()) {
        keys << pill->pillText();
    }
    // Chips are listed in catalogue order; `pillText` is the shown title, while `pill()` looks a
    // chip up by key.
    EXPECT_EQ(keys, (QStringList{"English", "German", "French"}));
    EXPECT_TRUE(gridOf(view)->pill("french")->isChecked());
    EXPECT_FALSE(gridOf(view)->pill("german")->isChecked());
}

TEST_F(PickerViewsTest, BackButtonsDoneAndReturn)
{
    struct Case {
        const char *name;
        std::function<Screen()> screen;
        std::function<void(QWidget *)> act;
        Kind after;
    };
    // Clicks the back button in the view's header.
    const auto back = [](QWidget *view) { view->findChild<PickerHeader *>()->backButton()->click(); };
    const std::vector<Case> cases = {
        {"command picker back commits (and can run at once)", [] { return Screen::commandPicker(); }, back, Kind::Result},
        {"language picker back returns to the commands", [] { return Screen::languagePicker(); }, back,
         Kind::CommandPicker},
        {"modifier picker back commits", [&] { return picker("tone"); }, back, Kind::Result},
        {"Done commits", [&] { return picker("tone"); },
         [](QWidget *view) { static_cast<ModifierPickerView *>(view)->doneButton()->click(); }, Kind::Result},
        {"Return is Done", [&] { return picker("tone"); }, [&](QWidget *) { press(Qt::Key_Return); }, Kind::Result},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.resetResult();
        QWidget *view = open(c.screen());
        // The action runs against the freshly opened view, and queued events are processed before
        // the screen kind is read.
        c.act(view);
        QCoreApplication::processEvents();
        EXPECT_EQ(model.screen().kind, c.after);
    }
}

TEST_F(PickerViewsTest, ModifierPickerShowsDescriptionAndDoneOnlyWhereTheCategoryHasThem)
{
    auto *multi = static_cast<ModifierPickerView *>(open(picker("tone")));
    EXPECT_EQ(multi->header()->title(), "🎭 Tone");
    // With no description the label is hidden, so no empty gap is left.
    EXPECT_TRUE(multi->descriptionLabel()->isHidden()); // no description, no gap
    EXPECT_FALSE(multi->doneBar()->isHidden());

    auto *stray = static_cast<ModifierPickerView *>(open(Screen::modifierPicker(strayCategory())));
    // The header uses the title of the category object the picker was opened with.
    EXPECT_EQ(stray->header()->title(), "Mood"); // the category it was opened with
    EXPECT_FALSE(stray->descriptionLabel()->isHidden());
    EXPECT_EQ(stray->descriptionLabel()->text(), "mood.description.unknown"); // shown as written
    EXPECT_TRUE(stray->doneBar()->isHidden());
    // The stray category is single choice and shows no Done bar, so Return must leave the screen
    // on the modifier picker.
    press(Qt::Key_Return); // no Done button, so Return does nothing
    EXPECT_EQ(model.screen().kind, Kind::ModifierPicker);
}

} // namespace
} // namespace brevilox::test
