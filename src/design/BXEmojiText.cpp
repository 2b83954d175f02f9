/*
 * Finds emoji sequences in UTF-16 text and gives them the colour emoji font, either as QTextLayout
 * formats or as rich-text spans for a QLabel. runs does the scanning: it starts a run at a
 * presentation character, or before a variation selector or keycap, and extends it over extenders
 * and joined code points. formats feeds layOutLine, which advance, elided and drawLine share, so
 * measuring and drawing see the same fonts. setLabelText keeps the plain text in a dynamic
 * property that labelText reads back.
 */
#include "design/BXEmojiText.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QVariant>

#include <algorithm>
#include <array>

namespace brevilox {
namespace {

constexpr char32_t kVariationSelector = 0xFE0F;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kKeycap = 0x20E3;

// Characters shown as emoji without a variation selector (Emoji_Presentation), in ranges.
struct Range {
    char32_t first;
    char32_t last;
};
// A range whose ends are equal holds one character; isPresentation tests every range in turn, so
// their order does not change the result.
constexpr std::array kPresentation = {
    Range{0x231A, 0x231B}, Range{0x23E9, 0x23EC}, Range{0x23F0, 0x23F0}, Range{0x23F3, 0x23F3},
    Range{0x25FD, 0x25FE}, Range{0x2614, 0x2615}, Range{0x2648, 0x2653}, Range{0x267F, 0x267F},
    Range{0x2693, 0x2693}, Range{0x26A1, 0x26A1}, Range{0x26AA, 0x26AB}, Range{0x26BD, 0x26BE},
    Range{0x26C4, 0x26C5}, Range{0x26CE, 0x26CE}, Range{0x26D4, 0x26D4}, Range{0x26EA, 0x26EA},
    Range{0x26F2, 0x26F3}, Range{0x26F5, 0x26F5}, Range{0x26FA, 0x26FA}, Range{0x26FD, 0x26FD},
    Range{0x2705, 0x2705}, Range{0x270A, 0x270B}, Range{0x2728, 0x2728}, Range{0x274C, 0x274C},
    Range{0x274E, 0x274E}, Range{0x2753, 0x2755}, Range{0x2757, 0x2757}, Range{0x2795, 0x2797},
    Range{0x27B0, 0x27B0}, Range{0x27BF, 0x27BF}, Range{0x2B1B, 0x2B1C}, Range{0x2B50, 0x2B50},
    Range{0x2B55, 0x2B55}, Range{0x1F004, 0x1F004}, Range{0x1F0CF, 0x1F0CF}, Range{0x1F18E, 0x1F18E},
    Range{0x1F191, 0x1F19A}, Range{0x1F1E6, 0x1F1FF}, Range{0x1F201, 0x1F251}, Range{0x1F300, 0x1F64F},
    Range{0x1F680, 0x1F6FF}, Range{0x1F7E0, 0x1F7FF}, Range{0x1F900, 0x1F9FF}, Range{0x1FA70, 0x1FAFF},
};

bool isPresentation(char32_t c)
{
    return std::any_of(kPresentation.begin(), kPresentation.end(),
                       [c](const Range &r) { return c >= r.first && c <= r.last; });
}

// Characters that continue an emoji sequence: selectors, keycap, skin tones, tags.
bool isExtender(char32_t c)
{
    return c == kVariationSelector || c == kKeycap || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}

// Stores in *length how many UTF-16 units the code point spans: 2 for a high surrogate followed by
// a low one, else 1, so a lone surrogate comes back as its own unit value.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype *length)
{
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
    }
    *length = 1;
    return text.at(i).unicode();
}

// The enclosing pre-wrap span in setLabelText keeps runs of spaces, and newlines become explicit
// breaks.
QString escapedForRichText(QStringView text)
{
    QString escaped = text.toString().toHtmlEscaped();
    escaped.replace(u'\n', QStringLiteral("<br>"));
    return escaped;
}

// Lays `text` out as one unwrapped line in `layout`.
QTextLine layOutLine(QTextLayout &layout, const QString &text, const QFont &font)
{
    layout.setText(text);
    layout.setFont(font);
    // The format ranges override only the font family, so text outside the runs keeps the given
    // font.
    layout.setFormats(BXEmojiText::formats(text));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        // A width far beyond any line, so nothing breaks; callers read naturalTextWidth, never
        // this width.
        line.setLineWidth(1e6);
    }
    layout.endLayout();
    return line;
}

} // namespace

QString BXEmojiText::family()
{
    return QStringLiteral("Noto Color Emoji");
}

// Each step adds a length from codePointAt, so i always stays on a code-point boundary.
QList<std::pair<qsizetype, qsizetype>> BXEmojiText::runs(QStringView text)
{
    QList<std::pair<qsizetype, qsizetype>> found;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype length = 0;
        const char32_t c = codePointAt(text, i, &length);
        qsizetype next = i + length;
        qsizetype nextLength = 0;
        const char32_t following = next < text.size() ? codePointAt(text, next, &nextLength) : 0;
        // Example: "1" then U+FE0F then U+20E3 starts a run through the selector; "1" directly
        // followed by U+20E3 starts one through the keycap test, which needs c below 0x80.
        const bool starts = isPresentation(c) || following == kVariationSelector ||
                            (following == kKeycap && c < 0x80);
        if (!starts) {
            i = next;
            continue;
        }
        const qsizetype start = i;
        // A flag is a pair of regional indicators.
        if (c >= 0x1F1E6 && c <= 0x1F1FF && following >= 0x1F1E6 && following <= 0x1F1FF) {
            // A lone regional indicator still starts a run, being in kPresentation, but stays one
            // code point long.
            next += nextLength;
        }
        // Extends the run over any mix of extenders and joiner pairs: base, skin tone, U+200D,
        // second base, U+FE0F all become one run.
        while (next < text.size()) {
            qsizetype step = 0;
            const char32_t more = codePointAt(text, next, &step);
            if (isExtender(more)) {
                next += step;
            } else if (more == kZeroWidthJoiner && next + step < text.size()) {
                qsizetype joinedLength = 0;
                codePointAt(text, next + step, &joinedLength);
                next += step + joinedLength;
            } else {
                break;
            }
        }
        // Runs never overlap and come out in increasing start order, which setLabelText relies on
        // when it copies the gaps between them.
        found.append({start, next - start});
        i = next;
    }
    return found;
}

QList<QTextLayout::FormatRange> BXEmojiText::formats(QStringView text)
{
    QList<QTextLayout::FormatRange> formats;
    for (const auto &[start, length] : runs(text)) {
        QTextLayout::FormatRange range;
        range.start = int(start);
        range.length = int(length);
        range.format.setFontFamilies({family()});
        formats.append(range);
    }
    return formats;
}

void BXEmojiText::setLabelText(QLabel *label, const QString &text)
{
    // Set before any formatting, so labelText returns the text without the markup added below.
    label->setProperty("bxPlainText", text);
    const auto found = runs(text);
    if (found.isEmpty()) {
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        return;
    }
    // Built as escaped gap, font-family span around the escaped run, repeated per run, then the
    // escaped tail; text "ab" with one run at index 2 gives gap "ab", one span and an empty tail.
    QString rich = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    qsizetype at = 0;
    for (const auto &[start, length] : found) {
        rich += escapedForRichText(QStringView(text).mid(at, start - at));
        rich += QStringLiteral("<span style=\"font-family:'%1'\">").arg(family());
        rich += escapedForRichText(QStringView(text).mid(start, length));
        rich += QStringLiteral("</span>");
        at = start + length;
    }
    rich += escapedForRichText(QStringView(text).mid(at));
    rich += QStringLiteral("</span>");
    label->setTextFormat(Qt::RichText);
    label->setText(rich);
}

QString BXEmojiText::labelText(const QLabel *label)
{
    const QVariant plain = label->property("bxPlainText");
    // A label never given text through setLabelText has no such property, so its own text is
    // returned.
    return plain.isValid() ? plain.toString() : label->text();
}

qreal BXEmojiText::advance(const QString &text, const QFont &font)
{
    // Without emoji the font metrics give the width directly; with emoji the layout is needed so
    // the colour font's glyph widths are counted.
    if (runs(text).isEmpty()) {
        return QFontMetricsF(font).horizontalAdvance(text);
    }
    QTextLayout layout;
    const QTextLine line = layOutLine(layout, text, font);
    return line.isValid() ? line.naturalTextWidth() : 0.0;
}

QString BXEmojiText::elided(const QString &text, const QFont &font, qreal width)
{
    if (advance(text, font) <= width) {
        return text;
    }
    // Whole characters only (a cluster, so no emoji is cut in half), an ellipsis after them.
    const QString ellipsis(QChar(0x2026));
    // ends collects every grapheme boundary after 0; its last entry is the full length, so the
    // search below starts one cluster short of the whole text.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    QList<qsizetype> ends;
    // toNextBoundary returns -1 once no boundary is left, which stops the loop.
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        ends.append(at);
    }
    // Tries prefixes from longest to shortest and returns the first that fits with the ellipsis;
    // with ends 1, 2, 3 it tries two clusters, then one.
    for (qsizetype k = ends.size() - 2; k >= 0; --k) {
        const QString candidate = text.left(ends[k]) + ellipsis;
        if (advance(candidate, font) <= width) {
            return candidate;
        }
    }
    // No prefix fits: the ellipsis alone if it fits, else an empty string.
    return advance(ellipsis, font) <= width ? ellipsis : QString();
}

void BXEmojiText::drawLine(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                           Qt::Alignment horizontal)
{
    QTextLayout layout;
    const QTextLine line = layOutLine(layout, text, font);
    if (!line.isValid()) {
        return;
    }
    // The baseline where drawText would put it, whatever taller font an emoji run brings.
    const QFontMetricsF metrics(font);
    // Centres the given font's ascent plus descent in rect; centre y 20, ascent 12, descent 4
    // gives 20 - 8 + 12 = 24. Using the font rather than the line keeps this baseline when an
    // emoji run makes the line taller.
    const qreal baseline = rect.center().y() - (metrics.ascent() + metrics.descent()) / 2 + metrics.ascent();
    qreal x = rect.left();
    // Centring wins when both horizontal flags are set; with neither, the line starts at
    // rect.left().
    if (horizontal & Qt::AlignHCenter) {
        x = rect.center().x() - line.naturalTextWidth() / 2;
    } else if (horizontal & Qt::AlignRight) {
        x = rect.right() - line.naturalTextWidth();
    }
    // The caller's painter state is restored after drawing, so the font set here does not leak
    // out.
    painter.save();
    painter.setFont(font);
    // draw takes the line's top-left, so the line's own ascent, possibly raised by the emoji font,
    // is subtracted to land the text on the baseline.
    layout.draw(&painter, QPointF(x, baseline - line.ascent()));
    painter.restore();
}

} // namespace brevilox
