#include "core/i18n/PlaceholderFormatter.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using brevilox::PlaceholderFormatter;

TEST(PlaceholderFormatterTest, FillsPlaceholders)
{
    struct Case {
        const char *format;
        QVariantList arguments;
        const char *expected;
    };
    const Case cases[] = {
        {"Switch back to %@.", {QStringLiteral("Mail")}, "Switch back to Mail."},
        {"%@ and %@", {QStringLiteral("a"), QStringLiteral("b")}, "a and b"},
        {"%2$@ before %1$@", {QStringLiteral("one"), QStringLiteral("two")}, "two before one"},
        {"%lld", {qlonglong(42)}, "42"},
        {"%d items", {7}, "7 items"},
        {"%02d", {1}, "01"},
        {"%02d", {123}, "123"},
        {"%03d", {-5}, "-05"},
        {"100%% sure, %@", {QStringLiteral("yes")}, "100% sure, yes"},
        {"%1$@ %1$@", {QStringLiteral("x")}, "x x"},
        // A translated text can name more arguments than given, or odd conversions: nothing breaks.
        {"%@ / %@", {QStringLiteral("only")}, "only / "},
        {"%s %n %", {QStringLiteral("a")}, "%s %n %"},
        {"%@", {QStringLiteral("%@ %d")}, "%@ %d"}, // arguments are never re-read as formats
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PlaceholderFormatter::format(QString::fromUtf8(c.format), c.arguments), QString::fromUtf8(c.expected))
            << c.format;
    }
}

TEST(PlaceholderFormatterTest, SignatureIgnoresOrderAndSpelling)
{
    using List = QStringList;
    EXPECT_EQ(PlaceholderFormatter::signature("%@ has %lld"), List({"1:@", "2:d"}));
    EXPECT_EQ(PlaceholderFormatter::signature("%2$lld bei %1$@"), List({"1:@", "2:d"}));
    EXPECT_EQ(PlaceholderFormatter::signature("%02d"), PlaceholderFormatter::signature("%lld"));
    EXPECT_EQ(PlaceholderFormatter::signature("100%% plain"), List());
    EXPECT_NE(PlaceholderFormatter::signature("%@"), PlaceholderFormatter::signature("%d"));
    EXPECT_FALSE(PlaceholderFormatter::signature("%1$@ %1$d"));
}

// A hostile or broken translation table must not make the formatter build gigabytes of padding or
// overflow an argument index: such placeholders stay as plain text, and a sane bound still works.
TEST(PlaceholderFormatterTest, OutOfRangeWidthsAndPositionsStayText)
{
    struct Case {
        const char *format;
        const char *expected;
    };
    const Case cases[] = {
        {"[%0999999999d]", "[%0999999999d]"},
        {"[%99999999999999999999@]", "[%99999999999999999999@]"},
        {"[%4294967297$@]", "[%4294967297$@]"},
        {"[%2147483648$d]", "[%2147483648$d]"},
        {"[%100$@]", "[%100$@]"},
        {"[%257d]", "[%257d]"},
        {"[%99$@]", "[]"}, // in range, argument missing: empty as before
        {"[%1$03d|%2$@]", "[007|x]"},
    };
    const QVariantList arguments{7, QStringLiteral("x")};
    for (const Case &c : cases) {
        EXPECT_EQ(PlaceholderFormatter::format(QString::fromUtf8(c.format), arguments), QString::fromUtf8(c.expected))
            << c.format;
    }
    EXPECT_EQ(PlaceholderFormatter::format("%256d", {1}).size(), 256);
    EXPECT_EQ(PlaceholderFormatter::signature("%4294967297$@ %0999999999d"), QStringList());
}
