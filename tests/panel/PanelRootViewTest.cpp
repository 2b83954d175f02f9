#include "panel/PanelRootView.h"

#include "core/Localization.h"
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

#include <QLabel>
#include <QPlainTextEdit>

namespace brevilox::test {
namespace {

class PanelRootViewTest : public PanelViewFixture {
protected:
    PanelRootViewTest()
    {
        capture();
        choose("rewrite");
        host(root);
    }

    QList<Screen> everyScreen() const
    {
        return {Screen::command(),        Screen::commandPicker(), Screen::languagePicker(),
                Screen::modifierPicker(prompts.modifierCategories().value("tone")), Screen::result(),
                Screen::empty(),          Screen::needPermission(), Screen::needLogin()};
    }

    PanelRootView *root = new PanelRootView(model, scheduler, [this] { events << "requestAccess"; });
};

TEST_F(PanelRootViewTest, EachScreenItsViewAndTheCommandBarWhereATextIsWorkedOn)
{
    const auto is = [](QWidget *view, const char *className) { return view && view->inherits(className); };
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
    const std::vector<Case> cases = {
        {screens[0], true, Kind::command},        {screens[1], false, Kind::result}, // commits: a run starts
        {screens[2], false, Kind::commandPicker}, {screens[3], false, Kind::result},
        {screens[4], true, Kind::result},         {screens[5], true, Kind::empty},
        {screens[6], true, Kind::needPermission}, {screens[7], true, Kind::needLogin},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.screen.kind));
        model.resetResult();
        model.setScreen(c.screen);
        events.clear();
        press(Qt::Key_Escape);
        EXPECT_EQ(events, c.closes ? QStringList{"close"} : QStringList{});
        EXPECT_EQ(model.screen().kind, c.after);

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
    press(Qt::Key_Return);
    EXPECT_EQ(processor.calls.size(), 1u);
    EXPECT_EQ(model.screen().kind, Kind::result);
}

TEST_F(PanelRootViewTest, AViewShownAgainIsKeptButLooksNewlyBuiltAndHiddenViewsDoNotAnswerShortcuts)
{
    runAndAnswer("Hello world");
    auto *editor = root->content()->findChild<AnswerEditor *>();
    ASSERT_NE(editor, nullptr);
    editor->moveCursor(QTextCursor::End);

    model.setScreen(Screen::command());
    auto *text = root->content()->findChild<QPlainTextEdit *>();
    ASSERT_NE(text, nullptr);
    text->selectAll();
    // The result screen's retake and copy are hidden with it.
    press(Qt::Key_R, Qt::ControlModifier);
    press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(processor.calls.size(), 1u);
    EXPECT_TRUE(pasteboardText().isEmpty());

    model.setScreen(Screen::result());
    EXPECT_EQ(root->content()->findChild<AnswerEditor *>(), editor);
    EXPECT_EQ(editor->answer(), "Hello world");
    EXPECT_EQ(editor->textCursor().position(), 0);
    press(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(processor.calls.size(), 2u);

    model.setScreen(Screen::command());
    EXPECT_EQ(root->content()->findChild<QPlainTextEdit *>(), text);
    EXPECT_FALSE(text->textCursor().hasSelection());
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
    model.setScreen(Screen::modifierPicker(prompts.modifierCategories().value("tone")));
    model.setScreen(Screen::modifierPicker(mood("Gloomy")));
    EXPECT_EQ(chipTexts(), QStringList{"Gloomy"});
}

TEST_F(PanelRootViewTest, TheEmptyWallNamesTheNewShortcutAlsoWhenItChangedWhileHidden)
{
    const auto description = [this] { return static_cast<PanelWallView *>(root->content())->description(); };
    model.setScreen(Screen::empty());
    model.setShortcutDisplay("⌃⇧K");
    EXPECT_EQ(description(), localizedFormat("mac.wall.empty.description", QString("⌃⇧K")));

    model.setScreen(Screen::command());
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
    const std::vector<Case> cases = {
        {"nothing captured", std::nullopt, std::nullopt, std::nullopt},
        {"a selection", CapturedText::Source::accessibility, "Editor", localizedFormat("mac.panel.source.app", QString("Editor"))},
        {"a copied selection", CapturedText::Source::pasteboard, "Editor", localizedFormat("mac.panel.source.app", QString("Editor"))},
        {"an app without a name", CapturedText::Source::accessibility, std::nullopt, std::nullopt},
        {"the clipboard, even with an app name", CapturedText::Source::clipboard, "Mail", localized("mac.panel.source.clipboard")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.setCaptured(std::nullopt);
        if (c.source) {
            capture("text", *c.source, c.appName);
        }
        EXPECT_EQ(PanelHeader::sourceLine(model.captured()), c.line);
        EXPECT_EQ(root->header()->sourceText(), c.line.value_or(QString()));
        EXPECT_EQ(root->header()->sourceLabel()->isVisible(), c.line.has_value());
        EXPECT_EQ(root->header()->titleText(), localized("Brevilox"));
    }
}

TEST_F(PanelRootViewTest, ALongAppNameNeverWidensThePanel)
{
    capture("text", CapturedText::Source::accessibility, QString("A very long application name ").repeated(10));
    QCoreApplication::processEvents();
    EXPECT_EQ(root->width(), 440);
    EXPECT_LE(root->header()->closeButton()->geometry().right(), 440 - 16);
}

TEST_F(PanelRootViewTest, ToastFollowsTheViewModelOverEveryScreen)
{
    model.setScreen(Screen::needLogin());
    model.showToast("Copied");
    EXPECT_TRUE(root->toast()->isShowing());
    EXPECT_EQ(root->toast()->message(), "Copied");
    EXPECT_TRUE(root->toast()->isVisible());
    EXPECT_EQ(root->toast()->geometry().bottom() + 1, 440 - 16);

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
