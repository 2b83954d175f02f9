#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

class QLabel;
class QPainter;
class QRectF;

namespace brevilox {

// Text with emoji in it, drawn with the emoji in colour. Qt takes each character from the first
// font that has a glyph for it, even after the emoji variation selector, and the usual text fonts
// carry outline glyphs for many emoji (✍, ✂, ☺...): so emoji runs are given the colour emoji font
// explicitly, the rest of the text keeps its own font.
class BXEmojiText final {
public:
    // The colour emoji font's family.
    static QString family();

    // The emoji sequences of `text` as (start, length) in UTF-16 units: characters shown as emoji
    // by default, any character followed by the emoji variation selector (U+FE0F), keycaps, flags,
    // skin tones and sequences joined with U+200D.
    static QList<std::pair<qsizetype, qsizetype>> runs(QStringView text);

    // The runs as formats for a QTextLayout over `text`.
    static QList<QTextLayout::FormatRange> formats(QStringView text);

    // A label's text: plain text when it holds no emoji, else rich text whose emoji runs use the
    // colour font (spaces and line breaks kept as in plain text). labelText gives the plain text back.
    static void setLabelText(QLabel *label, const QString &text);
    static QString labelText(const QLabel *label);

    // One line of text: its width, its elided form and its drawing, emoji in colour. drawLine
    // places the line as QPainter::drawText with AlignVCenter and the given horizontal alignment.
    static qreal advance(const QString &text, const QFont &font);
    static QString elided(const QString &text, const QFont &font, qreal width);
    static void drawLine(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                         Qt::Alignment horizontal = Qt::AlignLeft);
};

} // namespace brevilox
