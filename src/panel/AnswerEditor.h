#pragma once

#include "panel/PanelTextEdit.h"

namespace brevilox {

// The result screen's editor of the answer: a PanelTextEdit, so the text it reports is exactly the
// text it was given until the user changes it, a user's edit changes only what was edited, and
// setting the answer announces nothing (a QPlainTextEdit reports its own setPlainText as a change,
// which would make an untouched answer look edited).
class AnswerEditor final : public PanelTextEdit {
    Q_OBJECT
public:
    explicit AnswerEditor(QWidget *parent = nullptr);

    // Shows `text`; nothing is announced. The same text again changes nothing (the cursor stays).
    void setAnswer(const QString &text) { setText(text); }
    // Shows `text` as a new editor would, even when it is already shown: the cursor at the start,
    // no selection and nothing to undo. Nothing is announced.
    void resetAnswer(const QString &text) { resetText(text); }
    // The answer as given, with the user's edits.
    const QString &answer() const { return text(); }

signals:
    // The user changed the answer; answer() has it.
    void answerEdited();
};

} // namespace brevilox
