#include "panel/AnswerEditor.h"

namespace brevilox {

AnswerEditor::AnswerEditor(QWidget *parent) : PanelTextEdit(parent)
{
    connect(this, &PanelTextEdit::textEdited, this, &AnswerEditor::answerEdited);
    // Tab leaves the editor for the buttons (a keyboard-only user must get out of it); the answer
    // is prose, where a typed tab is rare.
    setTabChangesFocus(true);
}

} // namespace brevilox
