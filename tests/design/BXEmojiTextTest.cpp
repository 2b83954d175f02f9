/*
 * Tests BXEmojiText, which finds emoji sequences in a string as (start, length) runs counted in
 * UTF-16 code units. It builds text-layout formats that render those runs in a colour emoji font,
 * and sets QLabel text so the emoji use that font while the plain text can still be read back.
 */
#include "design/BXEmojiText.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>

#include "support/QtPrinters.h"

namespace brevilox {
namespace {

using Runs = QList<std::pair<qsizetype, qsizetype>>;

// Runs count UTF-16 units, so a character outside the basic plane takes 2. In "Hi " plus an emoji,
// the run is {3, 2}. The next emoji starts at 3 + 2 + 5 = 10 after " and ". A flag pair takes 4
// units and a keycap 3.
TEST(BXEmojiTextTest, FindsEmojiSequencesAndLeavesTextAlone)
{
    struct Case {
        QString text;
        Runs expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Rewrite"), {}},
        {QStringLiteral("\u270D\uFE0F Rewrite"), {{0, 2}}},           // text-default, with the selector
        {QStringLiteral("\u2702\uFE0F Shorten"), {{0, 2}}},
        {QStringLiteral("Hi \U0001F60A and \U0001F60E"), {{3, 2}, {10, 2}}}, // emoji by default
        {QStringLiteral("\u270D alone"), {}},                         // no selector: text as the font has it
        {QStringLiteral("1\uFE0F\u20E3"), {{0, 3}}},                  // keycap
        {QStringLiteral("\U0001F1E9\U0001F1EA!"), {{0, 4}}},          // a flag: one pair
        {QStringLiteral("\U0001F44B\U0001F3FD"), {{0, 4}}},           // skin tone
        {QStringLiteral("\U0001F469\u200D\U0001F4BB x"), {{0, 5}}},   // joined sequence
        {QStringLiteral("a\u00A0b 1 # *"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(BXEmojiText::runs(c.text), c.expected);
    }
}

// Laying out the text with these formats must produce at least one glyph run whose raw font is the
// emoji family.
TEST(BXEmojiTextTest, EmojiRunsUseTheColourFontAndLabelsKeepTheirPlainText)
{
    const QString text = QStringLiteral("\u270D\uFE0F Rewrite <b>&");
    QTextLayout layout(text, QFont());
    layout.setFormats(BXEmojiText::formats(text));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> glyphs = layout.glyphRuns();
    ASSERT_FALSE(glyphs.isEmpty());
    bool colour = false;
    for (const QGlyphRun &run : glyphs) {
        colour = colour || run.rawFont().familyName() == BXEmojiText::family();
    }
    EXPECT_TRUE(colour) << "the colour emoji font is installed by the scripts";

    QLabel label;
    BXEmojiText::setLabelText(&label, text);
    // An emoji run switches the label to rich text. labelText still returns the original string,
    // including the "<b>&" that rich text would otherwise read as markup.
    EXPECT_EQ(label.textFormat(), Qt::RichText);
    EXPECT_EQ(BXEmojiText::labelText(&label), text);
    BXEmojiText::setLabelText(&label, QStringLiteral("plain <b>"));
    // Text without emoji stays plain and verbatim.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), QStringLiteral("plain <b>"));
}

} // namespace
} // namespace brevilox
