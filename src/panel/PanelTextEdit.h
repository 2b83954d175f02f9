#pragma once

#include <QPlainTextEdit>

#include <vector>

class QMimeData;

namespace brevilox {

// The plain-text box of the panel's text views (the captured text, the answer). It shows any text
// the capture or the backend can hand over without stalling the UI thread, and gives back exactly
// the text it was given:
//  - Qt lays out a whole block (one line of the text) at once, and a run without break points
//    costs it time quadratic in the run's length (a 1,000,000-character line took a minute). A
//    line longer than kMaxBlockLength is therefore shown as several blocks, split after a space
//    where one is near. The splits live in the document only: copying, and the text reported,
//    never contain them. A long text goes into the document a part per turn of the event loop.
//  - The text is never read back through toPlainText(), which turns U+00A0 into a space and
//    U+2028/U+2029 (and "\r\n") into "\n". A user's edit is taken from the document's own change
//    report and spliced into the stored text, so an edit costs what it changes, an untouched text
//    is byte for byte what was given, and a break the user types is "\n".
//  - Its scroll bar is the panel's thin overlay bar (PanelScrollBarStyle).
class PanelTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxBlockLength = 1000;
    // How much of a long text goes into the document per turn of the event loop.
    static constexpr qsizetype kLoadChunk = 128 * 1024;

    explicit PanelTextEdit(QWidget *parent = nullptr);

    // Shows `text`; nothing is announced. The same text again changes nothing (the cursor stays).
    void setText(const QString &text);
    // Shows `text` as a new box would, even when it is already shown: the cursor at the start, no
    // selection and nothing to undo. Nothing is announced.
    void resetText(const QString &text);
    // The text as given, with the user's edits.
    const QString &text() const { return m_text; }
    // A long text is still being added to the document (it is read-only meanwhile).
    bool isLoading() const { return m_loading; }
    // The stored text behind the document positions [from, to) (QTextCursor positions).
    QString textBetween(int from, int to) const;

signals:
    // The user changed the text; `text` is the whole new text.
    void textEdited(const QString &text);

protected:
    QMimeData *createMimeDataFromSelection() const override;

private:
    // One block of the document: `length` characters of the text from `textStart`, shown from
    // document position `docStart`, followed by `separator` characters of the text that make its
    // break (0: a split of ours, or the end of the text).
    struct Block {
        qsizetype docStart;
        qsizetype textStart;
        qsizetype length;
        qsizetype separator;
    };

    void loadMore();
    void onContentsChange(int position, int removed, int added);
    qsizetype documentLength() const;
    size_t blockAt(qsizetype position) const;
    qsizetype textIndex(qsizetype position) const;
    // The document's characters in [from, to) as the map describes them (breaks as U+2029).
    QString documentChars(qsizetype from, qsizetype to) const;

    QString m_text;
    std::vector<Block> m_blocks;
    qsizetype m_nextStart = 0; // where the text not yet in the document starts
    quint64 m_generation = 0;
    bool m_setting = false;
    bool m_loading = false;
    bool m_wasReadOnly = false;
};

} // namespace brevilox
