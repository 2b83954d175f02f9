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
                value.remove(start, end - start);
                return true;
            },
        };
    }
};

} // namespace

TEST(SelectionReplacement, replacesTheRangeWhereverTheInsertLanded)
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

TEST(SelectionReplacement, leavesTheTextAloneWhenItCannotBeSure)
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

TEST(SelectionReplacement, emptyReplacementDeletesAndCountsCharactersNotUnits)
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
