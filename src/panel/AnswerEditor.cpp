#include "panel/AnswerEditor.h"

namespace brevilox {

AnswerEditor::AnswerEditor(QWidget *parent) : PanelTextEdit(parent)
{
    connect(this, &PanelTextEdit::textEdited, this, &AnswerEditor::answerEdited);
}

} // namespace brevilox
