#include "panel/AnswerEditor.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace brevilox {

AnswerEditor::AnswerEditor(QWidget *parent) : QPlainTextEdit(parent)
{
    connect(document(), &QTextDocument::contentsChanged, this, &AnswerEditor::onContentsChanged);
}

void AnswerEditor::setAnswer(const QString &text)
{
    if (text == m_answer && m_shown == documentText()) {
        return;
    }
    resetAnswer(text);
}

void AnswerEditor::resetAnswer(const QString &text)
{
    m_answer = text;
    m_setting = true;
    setPlainText(text);
    m_setting = false;
    m_shown = documentText();
}

QString AnswerEditor::documentText() const
{
    QString text;
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        if (block != document()->firstBlock()) {
            text += QChar::ParagraphSeparator;
        }
        text += block.text();
    }
    return text;
}

qsizetype AnswerEditor::answerIndex(const QString &text, qsizetype position)
{
    // Every character takes one document position, except "\r\n", which makes one block break.
    qsizetype index = 0;
    for (qsizetype shown = 0; shown < position && index < text.size(); ++shown) {
        if (text.at(index) == u'\r' && index + 1 < text.size() && text.at(index + 1) == u'\n') {
            index += 2;
        } else {
            ++index;
        }
    }
    return index;
}

void AnswerEditor::onContentsChanged()
{
    if (m_setting) {
        return;
    }
    const QString now = documentText();
    if (now == m_shown) {
        return; // a format-only change
    }
    const qsizetype common = std::min(now.size(), m_shown.size());
    qsizetype prefix = 0;
    while (prefix < common && now.at(prefix) == m_shown.at(prefix)) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < common - prefix && now.at(now.size() - 1 - suffix) == m_shown.at(m_shown.size() - 1 - suffix)) {
        ++suffix;
    }
    // What the user typed: a block break they made is a newline.
    QString inserted = now.mid(prefix, now.size() - prefix - suffix);
    inserted.replace(QChar::ParagraphSeparator, u'\n');

    const qsizetype from = answerIndex(m_answer, prefix);
    const qsizetype to = answerIndex(m_answer, m_shown.size() - suffix);
    m_answer = m_answer.left(from) + inserted + m_answer.mid(to);
    m_shown = now;
    emit answerEdited(m_answer);
}

} // namespace brevilox
