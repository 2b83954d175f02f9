#include "panel/PanelTextEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "support/QtPrinters.h"

namespace brevilox {
namespace {

QString unbroken(qsizetype length)
{
    QString text;
    for (qsizetype i = 0; i < length; ++i) {
        text += QChar(char16_t(u'a' + i % 26));
    }
    return text;
}

void loadAll(PanelTextEdit &edit)
{
    while (edit.isLoading()) {
        QCoreApplication::processEvents();
    }
}

void moveTo(PanelTextEdit &edit, int position, QTextCursor::MoveMode mode = QTextCursor::MoveAnchor)
{
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(position, mode);
    edit.setTextCursor(cursor);
}

// A line longer than a block is shown in several blocks; the text given back and copied has no trace
// of the splits, and an edit across a split changes only what was edited.
TEST(PanelTextEditTest, ALongLineIsSplitForShowingOnly)
{
    const QString words = QStringLiteral("word ").repeated(500) + unbroken(3000) + QStringLiteral("\r\nend\u00A0\u2028");
    struct Case {
        const char *name;
        std::function<void(PanelTextEdit &)> edit;
        std::function<QString()> expected;
    };
    // The first block ends after a space (where the wrap would break); 1000 is its limit.
    const int firstSplit = int(PanelTextEdit::kMaxBlockLength);
    const std::vector<Case> cases = {
        {"untouched", [](PanelTextEdit &) {}, [&] { return words; }},
        {"the split itself deleted changes nothing",
         [&](PanelTextEdit &e) { moveTo(e, firstSplit + 1); QTest::keyClick(&e, Qt::Key_Backspace); },
         [&] { return words; }},
        {"typing at a split",
         [&](PanelTextEdit &e) { moveTo(e, firstSplit + 1); QTest::keyClicks(&e, "XY"); },
         [&] { return QString(words).insert(firstSplit, "XY"); }},
        {"a selection across a split replaced",
         [&](PanelTextEdit &e) { moveTo(e, firstSplit - 2); moveTo(e, firstSplit + 3, QTextCursor::KeepAnchor); QTest::keyClicks(&e, "Z"); },
         [&] { return QString(words).replace(firstSplit - 2, 4, "Z"); }},
        {"Return in the unbroken run",
         [&](PanelTextEdit &e) { moveTo(e, 2700); QTest::keyClick(&e, Qt::Key_Return); },
         [&] { return QString(words).insert(2700 - 2, "\n"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PanelTextEdit edit;
        edit.resize(300, 200);
        edit.setText(words);
        loadAll(edit);
        ASSERT_GT(edit.document()->blockCount(), 3);
        for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
            EXPECT_LE(block.length() - 1, PanelTextEdit::kMaxBlockLength);
        }
        EXPECT_EQ(edit.document()->findBlockByNumber(0).text().right(1), " ");
        c.edit(edit);
        EXPECT_EQ(edit.text().toUtf8(), c.expected().toUtf8());

        edit.selectAll();
        edit.copy();
        EXPECT_EQ(QApplication::clipboard()->text().toUtf8(), c.expected().toUtf8());
    }
}

// The unbroken million-character line that held the UI thread for a minute: shown and painted in a
// moment, the first part at once and the rest a part per turn of the event loop.
TEST(PanelTextEditTest, AMillionCharacterLineShowsWithoutStalling)
{
    const QString line = unbroken(1'000'000);
    PanelTextEdit edit;
    edit.resize(400, 300);
    edit.show();
    QElapsedTimer timer;
    timer.start();
    edit.setText(line);
    edit.repaint();
    EXPECT_LT(timer.elapsed(), 500);
    EXPECT_TRUE(edit.isLoading());
    EXPECT_TRUE(edit.isReadOnly()); // no edit until all of it is there

    qint64 longest = 0;
    while (edit.isLoading()) {
        QElapsedTimer step;
        step.start();
        QCoreApplication::processEvents();
        longest = std::max(longest, step.elapsed());
    }
    EXPECT_LT(longest, 500);
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_EQ(edit.text(), line);
    EXPECT_LT(timer.elapsed(), 5000);

    QSignalSpy edited(&edit, &PanelTextEdit::textEdited);
    edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&edit, "!");
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edit.text(), line + "!");
    edit.undo(); // the parts added while loading are not undone
    EXPECT_EQ(edit.text(), line);
}

} // namespace
} // namespace brevilox
