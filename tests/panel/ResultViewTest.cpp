#include "panel/ResultView.h"

#include "core/i18n/Localization.h"
#include "core/i18n/StringsTable.h"

#include "panel/AnswerEditor.h"
#include "panel/LoadingPlaceholderView.h"
#include "panel/PanelIconButton.h"
#include "panel/PanelStyle.h"
#include "design/BXButton.h"

#include "panel/PanelViewFixture.h"

#include <QLabel>
#include <QSignalSpy>

namespace brevilox::test {
namespace {

class ResultViewTest : public PanelViewFixture {
protected:
    ResultViewTest()
    {
        capture();
        choose("rewrite");
        host(view);
    }

    ResultView *view = new ResultView(model, scheduler);
};

TEST_F(ResultViewTest, StatesTable)
{
    struct Shown {
        bool editor;      // visible and enabled
        bool placeholder; // visible and sweeping
        bool error;
        bool copy;
        bool retakeLooksDisabled;
        bool applyLooksDisabled;
        bool applyMessage;
    };
    struct Case {
        const char *state;
        std::function<void()> reach;
        Shown shown;
    };
    const std::vector<Case> cases = {
        {"run in flight", [&] { model.run(false); }, {false, true, false, false, true, true, false}},
        {"answer received", [&] { processor.answer(QStringLiteral("Hello world")); },
         {true, false, false, true, false, false, false}},
        {"answer cleared by hand", [&] { view->editor()->selectAll(); QTest::keyClick(view->editor(), Qt::Key_Delete); },
         {true, false, false, false, false, true, false}},
        {"run failed", [&] { model.run(false); processor.answer(std::make_exception_ptr(ProcessingError::invalidResponse())); },
         {true, false, true, false, false, true, false}},
        {"apply failed", [&] { runAndAnswer("Hello world"); model.setApplyMessage(QStringLiteral("Could not apply")); },
         {true, false, false, true, false, false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        c.reach();
        QCoreApplication::processEvents();
        const Shown &s = c.shown;
        EXPECT_EQ(view->editor()->isVisible(), s.editor);
        EXPECT_EQ(view->editor()->isEnabled(), s.editor);
        EXPECT_EQ(view->placeholder()->isVisible(), s.placeholder);
        EXPECT_EQ(view->placeholder()->isSweeping(), s.placeholder);
        EXPECT_EQ(view->errorOverlay()->isVisible(), s.error);
        EXPECT_EQ(view->copyButton()->isEnabled(), s.copy);
        EXPECT_EQ(view->copyButton()->tint(), panelColor(s.copy ? BXColor::textSecondary() : BXColor::grey()));
        EXPECT_EQ(view->retakeButton()->isDisabled(), s.retakeLooksDisabled);
        EXPECT_EQ(view->applyButton()->isDisabled(), s.applyLooksDisabled);
        EXPECT_EQ(view->applyMessageLabel()->isVisible(), s.applyMessage);
    }
    EXPECT_EQ(view->titleText(), "Rewrite result");
}

// The heading is a phrase of each language, not the command's title followed by the word for
// "result" ("Umformulieren Ergebnis").
TEST_F(ResultViewTest, TheHeadingReadsInEachLanguagesOwnOrder)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"de", "Ergebnis: Umformulieren"}, {"fr", QStringLiteral("Résultat\u00a0: Reformuler")}};
    for (const auto &[code, heading] : cases) {
        SCOPED_TRACE(code.toStdString());
        auto table = StringsTable::load(":/" + code + ".lproj/Localizable.strings");
        ASSERT_TRUE(table);
        setActiveLocalizationTable(std::make_shared<const StringsTable>(*table));
        choose("grammar");
        choose("rewrite");
        EXPECT_EQ(view->titleText(), heading);
    }
    setActiveLocalizationTable(nullptr);
}

TEST_F(ResultViewTest, ErrorLineShowsTheViewModelsMessage)
{
    model.run(false);
    processor.answer(QString()); // an empty answer is an error too
    EXPECT_TRUE(view->errorOverlay()->isVisible());
    EXPECT_EQ(view->errorText(), model.errorMessage().value_or("-"));
}

TEST_F(ResultViewTest, ShortcutsWhileARunIsInFlight)
{
    model.run(false);
    const QByteArray before = pasteboardText();

    press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier); // copy is truly disabled
    EXPECT_EQ(pasteboardText(), before);
    press(Qt::Key_Return, Qt::ControlModifier); // the view model refuses to apply
    EXPECT_TRUE(events.isEmpty());

    press(Qt::Key_R, Qt::ControlModifier); // a retake replaces the run in flight
    ASSERT_EQ(processor.calls.size(), 2u);
    EXPECT_TRUE(processor.calls.front().cancel.isCancelled());
    EXPECT_TRUE(processor.calls.back().isRetry);
    EXPECT_TRUE(model.isLoading());
}

TEST_F(ResultViewTest, TypedEditsAreWhatCopyRetakeAndApplyUse)
{
    runAndAnswer("Hello world");
    view->editor()->setFocus(); // the shortcuts answer while the user types in the box
    ASSERT_EQ(QApplication::focusWidget(), view->editor());
    view->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(view->editor(), "!!");
    EXPECT_EQ(model.resultText(), "Hello world!!");

    press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pasteboardText(), "Hello world!!");

    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(written(), QStringList{"Hello world!!"});
    EXPECT_EQ(events, (QStringList{"hide", "close"}));

    model.setScreen(Screen::result());
    press(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(processor.calls.size(), 2u);
    EXPECT_EQ(processor.calls.back().previousResult, QString("Hello world!!"));
}

// The view model reads an edit from the editor when it uses it; once the editor goes, the view
// model keeps the edit itself.
TEST_F(ResultViewTest, AnEditOutlivesTheViewThatMadeIt)
{
    runAndAnswer("Hello world");
    view->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(view->editor(), "?");
    delete view;
    view = nullptr;
    EXPECT_EQ(model.resultText(), "Hello world?");
    view = new ResultView(model, scheduler);
    EXPECT_EQ(view->editor()->answer(), "Hello world?");
    delete view;
}

TEST_F(ResultViewTest, ApplyWaitsForTheClickToReturnAndRunsOnce)
{
    runAndAnswer("Hello world");
    view->applyButton()->click();
    EXPECT_TRUE(events.isEmpty()); // started after the click has returned
    QCoreApplication::processEvents();
    EXPECT_EQ(events, (QStringList{"hide", "close"}));
    EXPECT_EQ(written().size(), 1);
}

// An answer with characters a text widget rewrites reaches the pasteboard and the application as
// received, and the view model never sees it change while it is only shown.
TEST_F(ResultViewTest, AnUnteditedAnswerIsCopiedAndAppliedExactlyAsReceived)
{
    const QString answer = QStringLiteral("Hi\u00A0Sam,\u2028see you\u2029soon\r\nBye\n");
    QSignalSpy changes(&model, &PanelViewModel::resultTextChanged);
    runAndAnswer(answer);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 1); // the answer itself, nothing written back by the editor
    EXPECT_EQ(model.resultText().toUtf8(), answer.toUtf8());

    // Still the cached answer (not an edit) after a pick that changes nothing.
    model.commitSelection();
    EXPECT_EQ(processor.calls.size(), 1u);

    view->copyButton()->click();
    EXPECT_EQ(pasteboardText(), answer.toUtf8());
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(written().size(), 1);
    EXPECT_EQ(written().front().toUtf8(), answer.toUtf8());
}

} // namespace
} // namespace brevilox::test
