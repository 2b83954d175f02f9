#include "platform/linux/SelectionReplacement.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace brevilox;

namespace {

// A text buffer whose insert lands `skew` characters away from where it was asked to, as some
// applications' offsets do.
struct Buffer {
    explicit Buffer(QString initial, int insertSkew = 0, bool failInserts = false)
        : value(std::move(initial)), skew(insertSkew), insertFails(failInserts)
    {
    }

    QString value;
    int skew = 0;
    bool insertFails = false;
    QStringList calls;
    // The n-th remove (counting from 1) goes wrong: it reports failure, or reports success and
    // leaves the text as it is (ATK's delete has no result to give).
    enum class RemoveFault { None, ReportsFailure, DoesNothing };
    RemoveFault removeFault = RemoveFault::None;
    int faultyRemove = 1;
    int removes = 0;

    SelectionReplacement::Operations operations()
    {
        return {
            [this](int start, int end) -> std::optional<QString> {
                if (start < 0 || end > value.size() || end < start) {
                    return std::nullopt;
                }
                return value.mid(start, end - start);
            },
            [this](int position, const QString &text) {
                calls << QStringLiteral("insert %1").arg(position);
                if (insertFails) {
                    return false;
                }
                value.insert(std::clamp(position + skew, 0, int(value.size())), text);
                return true;
            },
            [this](int start, int end) {
                calls << QStringLiteral("remove %1 %2").arg(start).arg(end);
                if (++removes == faultyRemove && removeFault != RemoveFault::None) {
                    return removeFault == RemoveFault::DoesNothing;
                }
                value.remove(start, end - start);
                return true;
            },
        };
    }
};

} // namespace

TEST(SelectionReplacement, ReplacesTheRangeWhereverTheInsertLanded)
{
    // "hello world" with "world" (6..11) selected, replaced by "there".
    for (const int skew : {0, 1, -1, 2, -2}) {
        Buffer buffer{QStringLiteral("hello world!"), skew};
        const std::optional<int> caret =
            SelectionReplacement::replace(buffer.operations(), 6, 11, QStringLiteral("world"), QStringLiteral("there"));
        ASSERT_TRUE(caret.has_value()) << skew;
        // The new text replaced the old one; characters the skewed insert jumped over stay.
        EXPECT_EQ(buffer.value.count(QStringLiteral("there")), 1) << skew;
        EXPECT_FALSE(buffer.value.contains(QStringLiteral("world"))) << skew;
        EXPECT_EQ(buffer.value.mid(*caret - 5, 5), QStringLiteral("there")) << skew;
        EXPECT_EQ(buffer.value.size(), 12) << skew;
    }
    Buffer exact{QStringLiteral("hello world!")};
    EXPECT_EQ(SelectionReplacement::replace(exact.operations(), 6, 11, std::nullopt, QStringLiteral("there")), 11);
    EXPECT_EQ(exact.value, QStringLiteral("hello there!"));
    EXPECT_EQ(exact.calls, (QStringList{"insert 11", "remove 6 11"})); // insert first, then delete
}

TEST(SelectionReplacement, LeavesTheTextAloneWhenItCannotBeSure)
{
    // The selection no longer holds the captured text.
    Buffer changed{QStringLiteral("hello there")};
    EXPECT_FALSE(SelectionReplacement::replace(changed.operations(), 6, 11, QStringLiteral("world"), "X"));
    EXPECT_EQ(changed.value, QStringLiteral("hello there"));
    EXPECT_TRUE(changed.calls.isEmpty());

    // A failed insert loses nothing.
    Buffer refused{QStringLiteral("hello world"), 0, true};
    EXPECT_FALSE(SelectionReplacement::replace(refused.operations(), 6, 11, QStringLiteral("world"), "X"));
    EXPECT_EQ(refused.value, QStringLiteral("hello world"));

    // An insert that cannot be found near its place: the old text is not deleted.
    Buffer lost{QStringLiteral("hello world, and more"), 5};
    EXPECT_FALSE(SelectionReplacement::replace(lost.operations(), 6, 11, QStringLiteral("world"), "X"));
    EXPECT_TRUE(lost.value.contains(QStringLiteral("world")));
    EXPECT_EQ(lost.calls, QStringList{"insert 11"});

    // A range that cannot be read.
    Buffer shortText{QStringLiteral("hi")};
    EXPECT_FALSE(SelectionReplacement::replace(shortText.operations(), 0, 5, std::nullopt, "X"));
}

TEST(SelectionReplacement, EmptyReplacementDeletesAndCountsCharactersNotUnits)
{
    Buffer buffer{QStringLiteral("hello world")};
    EXPECT_EQ(SelectionReplacement::replace(buffer.operations(), 5, 11, QStringLiteral(" world"), QString()), 5);
    EXPECT_EQ(buffer.value, QStringLiteral("hello"));

    EXPECT_EQ(SelectionReplacement::characterCount(QString::fromUtf8("a\xF0\x9F\xAB\xA5" "b")), 3); // U+1FAE5

    // An application counting UTF-16 units, with an insert landing inside the old text.
    Buffer units{QString::fromUtf8("x \xF0\x9F\x8C\x8D! y"), -1}; // "x 🌍! y", "🌍!" at 2..5
    SelectionReplacement::Operations operations = units.operations();
    operations.length = [](const QString &text) { return int(text.size()); };
    EXPECT_EQ(SelectionReplacement::replace(operations, 2, 5, QString::fromUtf8("\xF0\x9F\x8C\x8D!"), "ok"), 4);
    EXPECT_EQ(units.value, QStringLiteral("x ok y"));
}

TEST(SelectionReplacement, ADeleteThatFailsLeavesTheFieldAsItWas)
{
    using Fault = Buffer::RemoveFault;
    struct Case {
        const char *text;
        int start;
        int end;
        int skew; // 0: new text after the old; -1 on "c": before it; -2 on "world": inside it
        int faultyRemove;
    };
    for (const Case c : {Case{"hello world!", 6, 11, 0, 1}, Case{"ab c!", 3, 4, -1, 1}, Case{"hello world!", 6, 11, -2, 1},
                         Case{"hello world!", 6, 11, -2, 2}}) {
        for (const Fault fault : {Fault::ReportsFailure, Fault::DoesNothing}) {
            SCOPED_TRACE(QStringLiteral("%1 skew %2 remove %3 %4").arg(c.text).arg(c.skew).arg(c.faultyRemove)
                             .arg(fault == Fault::DoesNothing ? "does nothing" : "fails").toStdString());
            Buffer buffer{QString::fromUtf8(c.text), c.skew};
            buffer.removeFault = fault;
            buffer.faultyRemove = c.faultyRemove;
            SelectionReplacement::Operations operations = buffer.operations();
            operations.count = [&buffer] { return std::optional<int>(int(buffer.value.size())); };
            const QString old = buffer.value.mid(c.start, c.end - c.start);
            EXPECT_FALSE(SelectionReplacement::replace(operations, c.start, c.end, old, QStringLiteral("there")));
            EXPECT_EQ(buffer.value, QString::fromUtf8(c.text));
        }
    }

    // A field that refuses every delete cannot be put back: both texts stay, and the write failed.
    Buffer stubborn{QStringLiteral("hello world!")};
    SelectionReplacement::Operations operations = stubborn.operations();
    operations.remove = [](int, int) { return false; };
    EXPECT_FALSE(SelectionReplacement::replace(operations, 6, 11, QStringLiteral("world"), QStringLiteral("there")));
    EXPECT_EQ(stubborn.value, QStringLiteral("hello worldthere!"));
}
