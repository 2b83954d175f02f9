#include "panel/AnswerEditor.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include "support/QtPrinters.h"

namespace brevilox {
namespace {

// Characters a QPlainTextEdit changes when its text is read back with toPlainText().
const QString kTricky = QStringLiteral("Dear\u00A0Ms\u00A0Smith,\u2028line two\u2029para\r\nwindows\rmac\n\ttab end\n");

TEST(AnswerEditorTest, AnAnswerShownIsTheAnswerReceivedByteForByteAndAnnouncesNothing)
{
    AnswerEditor editor;
    QSignalSpy edited(&editor, &AnswerEditor::answerEdited);
    editor.setAnswer(kTricky);
    editor.setAnswer(kTricky); // the same answer again changes nothing

    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(editor.answer().toUtf8(), kTricky.toUtf8());
    EXPECT_NE(editor.toPlainText(), kTricky); // what the widget alone would have reported
}

TEST(AnswerEditorTest, AnEditChangesOnlyWhatWasEdited)
{
    struct Case {
        const char *name;
        std::function<void(AnswerEditor &)> edit;
        QString expected;
    };
    const auto at = [](AnswerEditor &editor, int position) {
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(position);
        editor.setTextCursor(cursor);
    };
    // Document positions: "\r\n" is one block break, every other character one position.
    const int afterDear = 4;
    const int afterWindowsBreak = int(QStringLiteral("Dear\u00A0Ms\u00A0Smith,\u2028line two\u2029para\r\n").size()) - 1;
    const std::vector<Case> cases = {
        {"typing at the end", [](AnswerEditor &e) { e.moveCursor(QTextCursor::End); QTest::keyClicks(&e, "!"); },
         kTricky + "!"},
        {"typing in the middle", [&](AnswerEditor &e) { at(e, afterDear); QTest::keyClicks(&e, "est"); },
         QString(kTricky).insert(4, "est")},
        {"Return makes a newline", [&](AnswerEditor &e) { at(e, afterDear); QTest::keyClick(&e, Qt::Key_Return); },
         QString(kTricky).insert(4, "\n")},
        {"deleting the character after a CRLF break",
         [&](AnswerEditor &e) { at(e, afterWindowsBreak); QTest::keyClick(&e, Qt::Key_Delete); },
         QString(kTricky).remove(afterWindowsBreak + 1, 1)},
        // Typing is gathered and put into the text when read: typing elsewhere, deleting or undoing
        // meanwhile must meet the text as typed.
        {"typing in two places, then deleting across both",
         [&](AnswerEditor &e) {
             at(e, afterDear);
             QTest::keyClicks(&e, "ab");
             at(e, 1);
             QTest::keyClicks(&e, "c");
             QTest::keyClick(&e, Qt::Key_Backspace);
             QTest::keyClick(&e, Qt::Key_Backspace);
         },
         QString(kTricky).insert(4, "ab").remove(0, 1)},
        {"typing, then undo", [&](AnswerEditor &e) { at(e, afterDear); QTest::keyClicks(&e, "xyz"); e.undo(); }, kTricky},
        {"deleting a CRLF break as one", [&](AnswerEditor &e) { at(e, afterWindowsBreak); QTest::keyClick(&e, Qt::Key_Backspace); },
         QString(kTricky).remove(afterWindowsBreak - 1, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AnswerEditor editor;
        editor.setAnswer(kTricky);
        QSignalSpy edited(&editor, &AnswerEditor::answerEdited);
        c.edit(editor);
        EXPECT_EQ(editor.answer().toUtf8(), c.expected.toUtf8());
        EXPECT_FALSE(edited.isEmpty());
    }
}

} // namespace
} // namespace brevilox
