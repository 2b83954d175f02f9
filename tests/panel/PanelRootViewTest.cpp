/*
 * Checks how PanelRootView follows the view model on each screen. It checks which content view and
 * command bar each screen shows, where Escape and the close button lead, and what Return does. It
 * also checks that views shown again are kept but reset, and covers the header's source line, the
 * fixed size, the toast and a rebuilt root. The fixture supplies the model, scheduler, processor
 * and the `events` list that callbacks write into. PanelKeyboardTest reuses that setup to drive
 * the panel with Tab, arrows, Space and Return only, and to check what accessibility reports for
 * chips and buttons.
 */
#include "panel/PanelRootView.h"

#include "core/i18n/Localization.h"
#include "panel/AnswerEditor.h"
#include "panel/CapturedTextView.h"
#include "panel/CommandPickerView.h"
#include "panel/LanguagePickerView.h"
#include "panel/ResultView.h"
#include "panel/ModifierPickerView.h"
#include "panel/PanelHeader.h"
#include "panel/PanelIconButton.h"
#include "design/BXToast.h"
#include "panel/PanelWallView.h"
#include "panel/PickerChipGrid.h"
#include "design/BXPill.h"

#include "panel/PanelViewFixture.h"

#include <QAccessible>
#include <QLabel>
#include <QPlainTextEdit>

namespace brevilox::test {
namespace {

class PanelRootViewTest : public PanelViewFixture {
protected:
    PanelRootViewTest()
    {
        // capture() and choose("rewrite") run before host(root), so the root is first shown over a
        // view model that already holds a captured text and a chosen command.
        capture();
        choose("rewrite");
        host(root);
    }

    QList<Screen> everyScreen() const
    {
        // The tests below index this list by position: 0 command, 1 command picker, 2 language
        // picker, 3 modifier picker for "tone", 4 result, 5 empty, 6 need permission, 7 need
        // login. Their tables follow the same order, so a new screen must be added to all of them.
        return {Screen::command(),        Screen::commandPicker(), Screen::languagePicker(),
                Screen::modifierPicker(prompts.modifierCategories().value("tone")), Screen::result(),
                Screen::empty(),          Screen::needPermission(), Screen::needLogin()};
    }

    // The third argument is the root's access callback, recorded as "requestAccess" in the same
    // `events` list the fixture's close is recorded in.
    PanelRootView *root = new PanelRootView(model, scheduler, [this] { events << "requestAccess"; });
};

TEST_F(PanelRootViewTest, EachScreenItsViewAndTheCommandBarWhereATextIsWorkedOn)
{
    // Matching goes by class name with inherits(), so the names in `expected` must carry the
    // brevilox namespace; a null content fails rather than crashes.
    const auto is = [](QWidget *view, const char *className) { return view && view->inherits(className); };
    // The bool is whether the command bar area shows. The three wall screens share one view class,
    // but only the empty wall (index 5) keeps the bar, since a text can still be worked on there.
    const std::vector<std::pair<const char *, bool>> expected = {
        {"brevilox::CapturedTextView", true},    {"brevilox::CommandPickerView", false},
        {"brevilox::LanguagePickerView", false}, {"brevilox::ModifierPickerView", false},
        {"brevilox::ResultView", true},       {"brevilox::PanelWallView", true},
        {"brevilox::PanelWallView", false},      {"brevilox::PanelWallView", false},
    };
    const QList<Screen> screens = everyScreen();
    for (int i = 0; i < screens.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        model.setScreen(screens[i]);
        EXPECT_TRUE(is(root->content(), expected[i].first));
        EXPECT_TRUE(root->content()->isVisible());
        EXPECT_EQ(root->commandBarArea()->isVisible(), expected[i].second);
    }
    // The panel is 440 by 440 whatever screen it ends on.
    EXPECT_EQ(root->size(), QSize(440, 440));
}

TEST_F(PanelRootViewTest, EscapeGoesToTheViewModelOnEveryScreenAndCloseClosesEverywhere)
{
    struct Case {
        Screen screen;
        bool closes;
        Kind after;
    };
    const QList<Screen> screens = everyScreen();
    // `closes` means Escape emits "close"; `after` is the screen kind Escape leaves. The command
    // picker commits and goes to Result, the language picker goes back to the command picker, and
    // the modifier picker goes to Result.
    const std::vector<Case> cases = {
        {screens[0], true, Kind::Command},        {screens[1], false, Kind::Result}, // commits: a run starts
        {screens[2], false, Kind::CommandPicker}, {screens[3], false, Kind::Result},
        {screens[4], true, Kind::Result},         {screens[5], true, Kind::Empty},
        {screens[6], true, Kind::NeedPermission}, {screens[7], true, Kind::NeedLogin},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.screen.kind));
        // Each case starts from a reset result, so a run started by an earlier case's Escape does
        // not carry over.
        model.resetResult();
        model.setScreen(c.screen);
        events.clear();
        press(Qt::Key_Escape);
        EXPECT_EQ(events, c.closes ? QStringList{"close"} : QStringList{});
        EXPECT_EQ(model.screen().kind, c.after);

        // The screen is set again because Escape may have moved it. The close button must then
        // emit "close" on every screen, even where Escape does not close.
        model.setScreen(c.screen);
        events.clear();
        root->header()->closeButton()->click();
        EXPECT_EQ(events, QStringList{"close"});
    }
}

TEST_F(PanelRootViewTest, ReturnRunsFromTheCommandScreenWhileTheCapturedTextHasFocus)
{
    model.setScreen(Screen::command());
    auto *text = root->content()->findChild<QPlainTextEdit *>();
    ASSERT_NE(text, nullptr);
    text->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), text);
    // Return in the captured text starts exactly one processor call and moves the screen to
    // Result, rather than inserting a line break that would leave the screen unchanged.
    press(Qt::Key_Return);
    EXPECT_EQ(processor.calls.size(), 1u);
    EXPECT_EQ(model.screen().kind, Kind::Result);
}

TEST_F(PanelRootViewTest, AViewShownAgainIsKeptButLooksNewlyBuiltAndHiddenViewsDoNotAnswerShortcuts)
{
    runAndAnswer("Hello world");
    auto *editor = root->content()->findChild<AnswerEditor *>();
    ASSERT_NE(editor, nullptr);
    // The cursor is moved to the end so the later check of position 0 shows the reshown view was
    // reset.
    editor->moveCursor(QTextCursor::End);

    model.setScreen(Screen::command());
    auto *text = root->content()->findChild<QPlainTextEdit *>();
    ASSERT_NE(text, nullptr);
    // The selection is made so the later check shows it cleared when the command screen comes
    // back.
    text->selectAll();
    // The result screen's retake and copy are hidden with it.
    press(Qt::Key_R, Qt::ControlModifier);
    press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // The only processor call is the one runAndAnswer made, and nothing was copied: the hidden
    // result view's shortcuts did not fire.
    EXPECT_EQ(processor.calls.size(), 1u);
    EXPECT_TRUE(pasteboardText().isEmpty());

    model.setScreen(Screen::result());
    // The same editor object comes back with its answer, but its cursor is back at 0.
    EXPECT_EQ(root->content()->findChild<AnswerEditor *>(), editor);
    EXPECT_EQ(editor->answer(), "Hello world");
    EXPECT_EQ(editor->textCursor().position(), 0);
    press(Qt::Key_R, Qt::ControlModifier);
    // Now that the result view is shown, Ctrl+R retakes: a second call.
    EXPECT_EQ(processor.calls.size(), 2u);

    model.setScreen(Screen::command());
    EXPECT_EQ(root->content()->findChild<QPlainTextEdit *>(), text);
    EXPECT_FALSE(text->textCursor().hasSelection());
    // Switching screens back and forth kept one view of each kind rather than building new ones.
    EXPECT_EQ(root->findChildren<ResultView *>().size(), 1);
    EXPECT_EQ(root->findChildren<CapturedTextView *>().size(), 1);
}

TEST_F(PanelRootViewTest, AModifierPickerShownAgainFollowsTheCategoryItIsOpenedFor)
{
    // A category the catalogue does not hold is shown as the screen names it.
    const auto mood = [](const QString &option) {
        QueryCategory category;
        category.key = "mood";
        category.title = "Mood";
        category.queries = {Query::custom(option)};
        return category;
    };
    const auto chipTexts = [this] {
        QStringList texts;
        for (BXPill *pill : root->content()->findChild<PickerChipGrid *>()->pills()) {
            texts << pill->pillText();
        }
        return texts;
    };
    model.setScreen(Screen::modifierPicker(mood("Cheerful")));
    EXPECT_EQ(chipTexts(), QStringList{"Cheerful"});
    // Showing "tone" in between and then a second "mood" category checks that the picker rebuilds
    // its chips for each category. Only "Gloomy" may show, not the chips left from "Cheerful".
    model.setScreen(Screen::modifierPicker(prompts.modifierCategories().value("tone")));
    model.setScreen(Screen::modifierPicker(mood("Gloomy")));
    EXPECT_EQ(chipTexts(), QStringList{"Gloomy"});
}

TEST_F(PanelRootViewTest, TheEmptyWallNamesTheNewShortcutAlsoWhenItChangedWhileHidden)
{
    // static_cast relies on the empty screen's content being a PanelWallView, as the first test
    // checks.
    const auto description = [this] { return static_cast<PanelWallView *>(root->content())->description(); };
    model.setScreen(Screen::empty());
    model.setShortcutDisplay("⌃⇧K");
    EXPECT_EQ(description(), localizedFormat("mac.wall.empty.description", QString("⌃⇧K")));

    model.setScreen(Screen::command());
    // The shortcut changes while the command screen is shown; the wall must take the new one when
    // shown again.
    model.setShortcutDisplay("⌃⇧J");
    model.setScreen(Screen::empty());
    EXPECT_EQ(description(), localizedFormat("mac.wall.empty.description", QString("⌃⇧J")));
}

TEST_F(PanelRootViewTest, HeaderSourceLine)
{
    struct Case {
        const char *name;
        std::optional<CapturedText::Source> source; // none: nothing captured
        std::optional<QString> appName;
        std::optional<QString> line;
    };
    // A named app gives the app line for Accessibility and Pasteboard sources. With no app name
    // there is no line. Clipboard always gives the clipboard line, even when an app name is given.
    const std::vector<Case> cases = {
        {"nothing captured", std::nullopt, std::nullopt, std::nullopt},
        {"a selection", CapturedText::Source::Accessibility, "Editor", localizedFormat("mac.panel.source.app", QString("Editor"))},
        {"a copied selection", CapturedText::Source::Pasteboard, "Editor", localizedFormat("mac.panel.source.app", QString("Editor"))},
        {"an app without a name", CapturedText::Source::Accessibility, std::nullopt, std::nullopt},
        {"the clipboard, even with an app name", CapturedText::Source::Clipboard, "Mail", localized("mac.panel.source.clipboard")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The capture is cleared for each case so the previous case's source cannot leak into a
        // "nothing captured" case.
        model.setCaptured(std::nullopt);
        if (c.source) {
            capture("text", *c.source, c.appName);
        }
        EXPECT_EQ(PanelHeader::sourceLine(model.captured()), c.line);
        EXPECT_EQ(root->header()->sourceText(), c.line.value_or(QString()));
        // The source label is hidden exactly when there is no line, so an empty label takes no
        // room.
        EXPECT_EQ(root->header()->sourceLabel()->isVisible(), c.line.has_value());
        EXPECT_EQ(root->header()->titleText(), localized("Brevilox"));
    }
}

TEST_F(PanelRootViewTest, ALongAppNameNeverWidensThePanel)
{
    // The name repeats 10 times, about 300 characters.
    capture("text", CapturedText::Source::Accessibility, QString("A very long application name ").repeated(10));
    QCoreApplication::processEvents();
    EXPECT_EQ(root->width(), 440);
    // The close button keeps the 16 px margin: its right edge is at most 424.
    EXPECT_LE(root->header()->closeButton()->geometry().right(), 440 - 16);
}

TEST_F(PanelRootViewTest, ToastFollowsTheViewModelOverEveryScreen)
{
    model.setScreen(Screen::needLogin());
    model.showToast("Copied");
    EXPECT_TRUE(root->toast()->isShowing());
    EXPECT_EQ(root->toast()->message(), "Copied");
    EXPECT_TRUE(root->toast()->isVisible());
    // QRect::bottom() is inclusive, so a bottom of 423 plus 1 gives 424, which is 440 minus the 16
    // px margin.
    EXPECT_EQ(root->toast()->geometry().bottom() + 1, 440 - 16);

    // The toast is hidden by the fixture's scheduler, advanced by the toast duration; no real time
    // passes.
    scheduler.advance(PanelViewModel::kToastDuration);
    EXPECT_FALSE(root->toast()->isShowing());
}

TEST_F(PanelRootViewTest, ARebuiltRootShowsTheSameState)
{
    runAndAnswer("Hello world");
    auto *editor = root->content()->findChild<AnswerEditor *>();
    ASSERT_NE(editor, nullptr);
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, " again");

    // The language changed: the localized root builds a new root over the same view model.
    PanelRootView rebuilt(model, scheduler, [] {});
    ASSERT_TRUE(rebuilt.content()->inherits("brevilox::ResultView"));
    EXPECT_EQ(rebuilt.content()->findChild<AnswerEditor *>()->answer(), "Hello world again");
}

} // namespace
} // namespace brevilox::test

namespace brevilox::test {
namespace {

class PanelKeyboardTest : public PanelRootViewTest {
protected:
    // Presses `key` until `target` has the focus (at most 40 times); false when it never does.
    bool focusBy(int key, QWidget *target, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The cap of 40 presses ends the loop when focus cycles without ever reaching `target`.
        for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i) {
            press(key, modifiers);
        }
        return QApplication::focusWidget() == target;
    }
    // Looks up the chip by key in the current content's chip grid, so it is only meaningful on
    // picker screens.
    BXPill *chip(const QString &key) const { return root->content()->findChild<PickerChipGrid *>()->pill(key); }
    QAbstractButton *buttonNamed(const QString &name) const
    {
        // Returns the first visible button with that accessible name, or null when no visible
        // button has it.
        for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && button->accessibleName() == name) {
                return button;
            }
        }
        return nullptr;
    }
};

// A keyboard-only user picks a command, a language and a modifier: Tab and the arrows reach the
// chips and buttons, Space and Return pick, and the focused control shows a ring.
TEST_F(PanelKeyboardTest, ACommandALanguageAndAModifierArePickedWithTheKeyboardOnly)
{
    // Focus starts from the fixture's window so each Tab walk begins at a known place.
    window->setFocus();
    // The command: Tab to the chevron, Space opens the picker; arrows to "Fix grammar", Return.
    QAbstractButton *chevron = buttonNamed(localized("mac.panel.commands.help"));
    ASSERT_NE(chevron, nullptr);
    ASSERT_TRUE(focusBy(Qt::Key_Tab, chevron));
    press(Qt::Key_Space);
    ASSERT_EQ(model.screen().kind, Kind::CommandPicker);
    ASSERT_TRUE(focusBy(Qt::Key_Tab, chip("rewrite")));
    // Inside the grid, arrows move between chips: Left from "rewrite" reaches "grammar".
    ASSERT_TRUE(focusBy(Qt::Key_Left, chip("grammar")));
    press(Qt::Key_Return);
    EXPECT_EQ(model.selection().selectedCommand()->key, "grammar");
    EXPECT_EQ(model.screen().kind, Kind::Result);

    // The language: back in the command picker, Space on "translate", then Shift+Tab and arrows.
    ASSERT_TRUE(focusBy(Qt::Key_Tab, buttonNamed(localized("mac.panel.commands.help"))));
    press(Qt::Key_Return);
    ASSERT_EQ(model.screen().kind, Kind::CommandPicker);
    ASSERT_TRUE(focusBy(Qt::Key_Tab, chip("translate")));
    press(Qt::Key_Space);
    ASSERT_EQ(model.screen().kind, Kind::LanguagePicker);
    // Shift+Tab walks backwards into the language grid, and Up moves between rows.
    ASSERT_TRUE(focusBy(Qt::Key_Backtab, chip("french")));
    ASSERT_TRUE(focusBy(Qt::Key_Up, chip("german")));
    // Space picks "german" as the single sub-command of "translate".
    press(Qt::Key_Space);
    EXPECT_EQ(model.selection().selectedCommand()->key, "translate");
    ASSERT_TRUE(model.selection().selectedSubCommands());
    ASSERT_EQ(model.selection().selectedSubCommands()->subCommands.size(), 1);
    EXPECT_EQ(model.selection().selectedSubCommands()->subCommands.first().key, "german");

    // The modifier: a category chip of the command bar, then an option of that single-choice category.
    choose("rewrite");
    model.setScreen(Screen::command());
    window->setFocus();
    // "Format" is the modifier category's own title in the command bar, not a localized key.
    QAbstractButton *format = buttonNamed("Format");
    ASSERT_NE(format, nullptr);
    ASSERT_TRUE(focusBy(Qt::Key_Tab, format));
    press(Qt::Key_Space);
    ASSERT_EQ(model.screen().kind, Kind::ModifierPicker);
    ASSERT_TRUE(focusBy(Qt::Key_Tab, chip("bullets")));
    // The chip is grabbed while focused and still unchecked, before Return picks it.
    const QImage focused = chip("bullets")->grab().toImage();
    press(Qt::Key_Return);
    EXPECT_TRUE(model.selection().isQuerySelected("bullets", "format"));
    EXPECT_NE(model.screen().kind, Kind::ModifierPicker);

    // The ring is what set the focused chip apart.
    model.setScreen(Screen::modifierPicker(prompts.modifierCategories().value("format")));
    chip("bullets")->clearFocus();
    // With focus cleared and the chip unchecked again, the only difference left from the grabbed
    // image is the focus ring.
    chip("bullets")->setChecked(false);
    BXPill *plain = chip("bullets");
    EXPECT_NE(plain->grab().toImage(), focused);
}

TEST_F(PanelKeyboardTest, ChipsAndButtonsAreAnnouncedAsButtonsWithTheirNames)
{
    model.setScreen(Screen::commandPicker());
    QAccessibleInterface *grammar = QAccessible::queryAccessibleInterface(chip("grammar"));
    ASSERT_NE(grammar, nullptr);
    // A chip is a button that can be checked (its selection), announced as such.
    EXPECT_TRUE(grammar->role() == QAccessible::Button || grammar->role() == QAccessible::CheckBox);
    EXPECT_TRUE(grammar->state().checkable);
    EXPECT_EQ(grammar->text(QAccessible::Name), chip("grammar")->pillText());
    EXPECT_TRUE(grammar->state().focusable);

    model.setScreen(Screen::command());
    // The command chevron and the close button must each be reported as a Button and be reachable
    // with Tab.
    for (const QString &name : {localized("mac.panel.commands.help"), localized("mac.panel.close")}) {
        SCOPED_TRACE(name.toStdString());
        QAbstractButton *button = buttonNamed(name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->role(), QAccessible::Button);
        EXPECT_NE(button->focusPolicy() & Qt::TabFocus, 0);
    }
}

} // namespace
} // namespace brevilox::test
