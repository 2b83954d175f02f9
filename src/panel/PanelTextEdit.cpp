#include "panel/PanelTextEdit.h"

#include "panel/PanelScrollBarStyle.h"

#include <QMimeData>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace brevilox {
namespace {

// The characters QTextDocument turns into a block break; "\r\n" makes one break of two.
qsizetype breakLength(const QString &text, qsizetype index)
{
    const QChar c = text.at(index);
    if (c == u'\r') {
        return index + 1 < text.size() && text.at(index + 1) == u'\n' ? 2 : 1;
    }
    if (c == u'\n' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1)) {
        return 1;
    }
    return 0;
}

bool isBreakableSpace(QChar c)
{
    // U+00A0, U+2007 and U+202F are spaces that must not break.
    return c == u' ' || c == u'\t' || c == QChar(0x3000);
}

// Where to end a block of `text` that started at `start` and reached the length limit at `limit`:
// after a space near the limit when there is one (where the wrap would break anyway), else at the
// limit, moved back off the middle of a surrogate pair or a combining sequence.
qsizetype splitPoint(const QString &text, qsizetype start, qsizetype limit)
{
    const qsizetype lookBack = std::max(start + 1, limit - 200);
    for (qsizetype i = limit; i > lookBack; --i) {
        if (isBreakableSpace(text.at(i - 1))) {
            return i;
        }
    }
    qsizetype split = limit;
    while (split > start + 1 && (text.at(split).isLowSurrogate() || text.at(split).isMark())) {
        --split;
    }
    return split > start ? split : limit;
}

} // namespace

PanelTextEdit::PanelTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    PanelScrollBarStyle::apply(this);
    // The box behind shows through.
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);
    m_blocks.push_back(Block{0, 0, 0, 0});
    connect(document(), &QTextDocument::contentsChange, this, &PanelTextEdit::onContentsChange);
}

void PanelTextEdit::settle() const
{
    if (!m_typed.isEmpty()) {
        m_text.insert(m_typedAt, m_typed);
        m_typed.clear();
    }
}

void PanelTextEdit::setText(const QString &text)
{
    settle();
    // The same string (shared, as the view model hands it back after an edit) is not compared.
    const bool same = (text.constData() == m_text.constData() && text.size() == m_text.size()) || text == m_text;
    if (same) {
        return;
    }
    resetText(text);
}

void PanelTextEdit::resetText(const QString &text)
{
    ++m_generation;
    m_typed.clear();
    m_text = text;
    m_blocks.clear();
    m_nextStart = 0;
    if (m_loading) {
        m_loading = false;
        setReadOnly(m_wasReadOnly);
        document()->setUndoRedoEnabled(true);
    }
    loadMore();
}

void PanelTextEdit::loadMore()
{
    // The next blocks, up to about kLoadChunk characters of the document.
    const QString &text = m_text;
    const QChar *const data = text.constData();
    const qsizetype size = text.size();
    const bool firstPart = m_blocks.empty();
    QString shown;
    qsizetype start = m_nextStart;
    qsizetype index = start;
    bool finished = false;
    const auto endBlock = [&](qsizetype end, qsizetype separator) {
        const qsizetype docStart = m_blocks.empty() ? 0 : m_blocks.back().docStart + m_blocks.back().length + 1;
        if (!m_blocks.empty()) {
            shown += QChar::ParagraphSeparator;
        }
        m_blocks.push_back(Block{docStart, start, end - start, separator});
        shown += QStringView(data + start, end - start);
        start = end + separator;
    };
    while (shown.size() < kLoadChunk) {
        if (index >= size) {
            endBlock(size, 0);
            finished = true;
            break;
        }
        const QChar c = data[index];
        // Only these can start a break; the rest of the line is passed over quickly.
        if ((c == u'\n' || c == u'\r' || c.unicode() >= 0x2029) && breakLength(text, index) > 0) {
            endBlock(index, breakLength(text, index));
            index = start;
        } else if (index - start >= kMaxBlockLength) {
            endBlock(splitPoint(text, start, index), 0);
            index = start;
        } else {
            ++index;
        }
    }
    m_nextStart = start;

    m_setting = true;
    if (firstPart) {
        setPlainText(shown);
    } else {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(shown);
    }
    m_setting = false;

    if (finished) {
        if (m_loading) {
            m_loading = false;
            setReadOnly(m_wasReadOnly);
            document()->setUndoRedoEnabled(true);
        }
        return;
    }
    // The rest on the following turns of the event loop, so that the box shows at once and the UI
    // thread is never held for long; no edit until all is there (the undo stack stays clean).
    if (!m_loading) {
        m_loading = true;
        m_wasReadOnly = isReadOnly();
        if (!m_wasReadOnly) {
            setReadOnly(true);
        }
        document()->setUndoRedoEnabled(false);
    }
    QMetaObject::invokeMethod(
        this, [this, generation = m_generation] {
            if (generation == m_generation && m_loading) {
                loadMore();
            }
        },
        Qt::QueuedConnection);
}

qsizetype PanelTextEdit::documentLength() const
{
    return m_blocks.back().docStart + m_blocks.back().length;
}

size_t PanelTextEdit::blockAt(qsizetype position) const
{
    const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), position,
                                        [](qsizetype p, const Block &block) { return p < block.docStart; });
    return after == m_blocks.begin() ? 0 : size_t(after - m_blocks.begin() - 1);
}

qsizetype PanelTextEdit::textIndex(qsizetype position) const
{
    const Block &block = m_blocks[blockAt(position)];
    return block.textStart + std::clamp<qsizetype>(position - block.docStart, 0, block.length);
}

QString PanelTextEdit::textBetween(int from, int to) const
{
    const qsizetype start = textIndex(std::min(from, to));
    const qsizetype end = textIndex(std::max(from, to));
    settle();
    return m_text.mid(start, end - start);
}

QString PanelTextEdit::documentChars(qsizetype from, qsizetype to) const
{
    settle();
    QString chars;
    chars.reserve(to - from);
    for (size_t b = blockAt(from); b < m_blocks.size() && m_blocks[b].docStart <= to; ++b) {
        const Block &block = m_blocks[b];
        const qsizetype begin = std::max(from, block.docStart);
        const qsizetype end = std::min(to, block.docStart + block.length);
        if (end > begin) {
            chars += QStringView(m_text).mid(block.textStart + begin - block.docStart, end - begin);
        }
        if (block.docStart + block.length < to && b + 1 < m_blocks.size()) {
            chars += QChar::ParagraphSeparator;
        }
    }
    return chars;
}

QMimeData *PanelTextEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    data->setText(textBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

bool PanelTextEdit::typedOnly(int position, int added)
{
    // With nothing removed the report is exact: `added` characters at `position`.
    if (position < 0 || position > documentLength()) {
        return false;
    }
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    const QString inserted = cursor.selectedText();
    if (inserted.size() != added || inserted.contains(QChar::ParagraphSeparator)) {
        return false;
    }
    const qsizetype textAt = textIndex(position);
    if (m_typed.isEmpty() || textAt != m_typedAt + m_typed.size()) {
        settle();
        m_typedAt = textAt;
    }
    m_typed += inserted;

    const size_t block = blockAt(position);
    m_blocks[block].length += added;
    for (size_t b = block + 1; b < m_blocks.size(); ++b) {
        m_blocks[b].docStart += added;
        m_blocks[b].textStart += added;
    }
    emit textEdited();
    return true;
}

void PanelTextEdit::onContentsChange(int position, int removed, int added)
{
    if (m_setting) {
        return;
    }
    if (removed == 0 && added > 0 && typedOnly(position, added)) {
        return;
    }
    // The report may be wider than the change (Qt reports whole blocks for some changes, and counts
    // the document's closing break): narrow it to the characters that really differ.
    const qsizetype oldLength = documentLength();
    const qsizetype newLength = oldLength - removed + added;
    const qsizetype from = std::clamp<qsizetype>(position, 0, oldLength);
    const qsizetype oldTo = std::clamp<qsizetype>(position + removed, from, oldLength);
    const qsizetype newTo = std::clamp<qsizetype>(position + added, from, newLength);

    const QString before = documentChars(from, oldTo);
    QTextCursor cursor(document());
    cursor.setPosition(int(from));
    cursor.setPosition(int(newTo), QTextCursor::KeepAnchor);
    const QString after = cursor.selectedText();

    qsizetype prefix = 0;
    const qsizetype common = std::min(before.size(), after.size());
    while (prefix < common && before.at(prefix) == after.at(prefix)) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < common - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix)) {
        ++suffix;
    }
    if (prefix == before.size() && prefix == after.size()) {
        return; // a format-only change
    }
    const qsizetype changeStart = from + prefix;
    const qsizetype changeEnd = from + before.size() - suffix; // in the document as it was
    const QStringView inserted = QStringView(after).mid(prefix, after.size() - prefix - suffix);

    // The stored text: what the user typed, a break they made being "\n".
    const qsizetype textFrom = textIndex(changeStart);
    const qsizetype textTo = textIndex(changeEnd);
    QString typed = inserted.toString();
    typed.replace(QChar::ParagraphSeparator, u'\n');
    // Removed, then inserted: QString::replace builds a new string whenever the text grows, and
    // insert() grows it in place into the room it keeps.
    m_text.remove(textFrom, textTo - textFrom);
    m_text.insert(textFrom, typed);

    // The map: the blocks the change touched become the first one's head, the typed lines and the
    // last one's tail; the blocks after them move.
    const size_t first = blockAt(changeStart);
    const size_t last = blockAt(changeEnd);
    const Block head = m_blocks[first];
    const Block tail = m_blocks[last];
    std::vector<Block> replaced;
    qsizetype docStart = head.docStart;
    qsizetype textStart = head.textStart;
    qsizetype length = changeStart - head.docStart;
    for (const QChar c : inserted) {
        if (c == QChar::ParagraphSeparator) {
            replaced.push_back(Block{docStart, textStart, length, 1});
            docStart += length + 1;
            textStart += length + 1;
            length = 0;
        } else {
            ++length;
        }
    }
    length += tail.docStart + tail.length - changeEnd;
    replaced.push_back(Block{docStart, textStart, length, tail.separator});

    const qsizetype docShift = inserted.size() - (changeEnd - changeStart);
    const qsizetype textShift = typed.size() - (textTo - textFrom);
    for (size_t b = last + 1; b < m_blocks.size(); ++b) {
        m_blocks[b].docStart += docShift;
        m_blocks[b].textStart += textShift;
    }
    m_blocks.erase(m_blocks.begin() + qsizetype(first), m_blocks.begin() + qsizetype(last) + 1);
    m_blocks.insert(m_blocks.begin() + qsizetype(first), replaced.begin(), replaced.end());

    if (textTo > textFrom || !typed.isEmpty()) { // a split of ours taken out changes no text
        emit textEdited();
    }
}

} // namespace brevilox
