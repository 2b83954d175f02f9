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
//    is byte for byte what was given, and a break the user types is "\n". The change is announced
//    without the text: whoever needs it reads text() when it is used. Handing the text along
//    would let a listener keep a share of it, and the next key would copy the whole text before
//    changing it (20 MB for a 10 MB answer, every key). Characters typed one after another are
//    gathered and put into the stored text when it is next read, so typing in the middle of a
//    long text does not move the rest of it at every key.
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
    const QString &text() const
    {
        settle();
        return m_text;
    }
    bool isTextEmpty() const { return m_text.isEmpty() && m_typed.isEmpty(); }
    // A long text is still being added to the document (it is read-only meanwhile).
    bool isLoading() const { return m_loading; }
    // The stored text behind the document positions [from, to) (QTextCursor positions).
    QString textBetween(int from, int to) const;

signals:
    // The user changed the text; text() has it.
    void textEdited();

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
    // Puts the gathered typing into m_text.
    void settle() const;
    void onContentsChange(int position, int removed, int added);
    // Takes a plain insertion within one block (a typed character) into m_typed; false when the
    // change is anything else.
    bool typedOnly(int position, int added);
    qsizetype documentLength() const;
    size_t blockAt(qsizetype position) const;
    qsizetype textIndex(qsizetype position) const;
    // The document's characters in [from, to) as the map describes them (breaks as U+2029).
    QString documentChars(qsizetype from, qsizetype to) const;

    // The text is read from const members: what was typed is put in on the first read.
    mutable QString m_text;
    mutable QString m_typed;       // typed at m_typedAt of the text and not yet in m_text
    mutable qsizetype m_typedAt = 0;
    std::vector<Block> m_blocks;
    qsizetype m_nextStart = 0; // where the text not yet in the document starts
    quint64 m_generation = 0;
    bool m_setting = false;
    bool m_loading = false;
    bool m_wasReadOnly = false;
};

} // namespace brevilox
