#include "core/i18n/StringsTable.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using brevilox::StringsTable;

TEST(StringsTableTest, ReadsEntriesWithCommentsAndEscapes)
{
    const QByteArray text = "\xEF\xBB\xBF/* header\n   spanning lines */\n"
                            "\"plain\" = \"Text\";\n"
                            "// a line comment\n"
                            "\"escapes\"=\"say \\\"hi\\\"\\n\\tback\\\\slash \\u00E9\\uD83D\\uDE00\";\n"
                            "  \"spaced key\"  =  \"\"  ; /* empty value */\n"
                            "\"emoji ✅\" = \"✅ done\";";
    QString error;
    const auto table = StringsTable::parse(text, &error);
    ASSERT_TRUE(table) << error.toStdString();
    EXPECT_EQ(table->size(), 4);
    EXPECT_EQ(table->value("plain"), QStringLiteral("Text"));
    EXPECT_EQ(table->value("escapes"), QString::fromUtf8("say \"hi\"\n\tback\\slash é😀"));
    // An empty value is present and reads as an empty string, unlike the missing key below, which
    // reads as no value.
    EXPECT_EQ(table->value("spaced key"), QString());
    EXPECT_EQ(table->value(QString::fromUtf8("emoji ✅")), QString::fromUtf8("✅ done"));
    EXPECT_FALSE(table->value("missing"));
}

TEST(StringsTableTest, EmptyOrCommentOnlyFileIsAnEmptyTable)
{
    // Both an empty input and comments alone parse to a table with no entries, not to a failure.
    for (const QByteArray &text : {QByteArray(), QByteArray("  /* nothing */ \n// here\n")}) {
        const auto table = StringsTable::parse(text);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->size(), 0);
    }
}

TEST(StringsTableTest, RejectsTheWholeTableOnAnyFault)
{
    // Each case has a single fault. The last one shows that a valid first entry does not save the
    // table from a bad byte later on.
    const QByteArray cases[] = {
        "\"a\" = \"A\"",                       // no semicolon
        "\"a\" \"A\";",                        // no equals sign
        "\"a\" = \"A;",                        // unterminated value
        "a = \"A\";",                          // unquoted key
        "\"a\" = \"A\"; stray",                // text outside an entry
        "\"a\" = \"\\q\";",                    // unknown escape
        "\"a\" = \"\\u12G4\";",                // bad \u digits
        "\"a\" = \"\\uD83D\";",                // lone surrogate
        "\"a\" = \"A\"; /* open comment",      // unterminated comment
        "\"a\" = \"A\";\n\"a\" = \"B\";",      // key given twice
        "\"ok\" = \"fine\";\n\"a\" = \"\xC3\";", // not UTF-8
    };
    for (const QByteArray &text : cases) {
        QString error;
        EXPECT_FALSE(StringsTable::parse(text, &error)) << text.toStdString();
        EXPECT_FALSE(error.isEmpty()) << text.toStdString();
    }
}

TEST(StringsTableTest, ErrorNamesTheLine)
{
    QString error;
    EXPECT_FALSE(StringsTable::parse("\"a\" = \"A\";\n\"b\" = \"B\";\n\"c\" = \"C\"\n", &error));
    EXPECT_TRUE(error.startsWith("line 4")) << error.toStdString();
}
