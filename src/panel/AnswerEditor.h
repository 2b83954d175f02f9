#pragma once

#include <QPlainTextEdit>

namespace brevilox {

// The result screen's editor of the answer. The text it reports is exactly the text it was given
// until the user changes it, and a user's edit changes only what was edited:
//  - setting the answer announces nothing (a QPlainTextEdit reports its own setPlainText as a
//    change, which would make an untouched answer look edited);
//  - the answer is never read back through toPlainText(), which turns U+00A0 into a space and
//    U+2028/U+2029 (and "\r\n") into "\n". An edit is spliced into the answer instead: the document
//    before and after are compared, and only the changed run of characters is replaced.
class AnswerEditor final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit AnswerEditor(QWidget *parent = nullptr);

    // Shows `text`; nothing is announced. The same text again changes nothing (the cursor stays).
    void setAnswer(const QString &text);
    // Shows `text` as a new editor would, even when it is already shown: the cursor at the start,
    // no selection and nothing to undo. Nothing is announced.
    void resetAnswer(const QString &text);
    // The answer as given, with the user's edits.
    const QString &answer() const { return m_answer; }

signals:
    // The user changed the answer; `text` is the whole new answer.
    void answerEdited(const QString &text);

private:
    void onContentsChanged();
    // The document's characters, one per position; block breaks as U+2029.
    QString documentText() const;
    // The index in `text` of the character shown at document position `position`.
    static qsizetype answerIndex(const QString &text, qsizetype position);

    QString m_answer;
    QString m_shown; // documentText() as of the last sync
    bool m_setting = false;
};

} // namespace brevilox
