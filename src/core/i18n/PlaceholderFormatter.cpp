/*
 * Formats localised text by scanning it once for printf-like placeholders and passing literal runs
 * and parsed placeholders to two callbacks. format() fills each placeholder from the argument list
 * and pads it; signature() records which kind each position expects. Placeholders without a number
 * take positions 1, 2, ... in order of appearance, and explicit "n$" ones do not advance that
 * counter. A placeholder that is malformed or too large is copied as text rather than rejected.
 */
#include "core/i18n/PlaceholderFormatter.h"

#include <QMap>

#include <algorithm>
#include <functional>

namespace brevilox {
namespace {

struct Placeholder {
    int position = 0;   // 1-based
    // 'd' stands for d, i and u alike. It stays null for any other conversion character, which
    // turns the placeholder into literal text.
    QChar conversion;   // '@' or 'd'
    bool zeroPad = false;
    int width = 0;
};

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A translation table is outside input: a width or position beyond these makes the placeholder
// plain text instead of a gigabyte of padding or an overflowing index.
constexpr int maxWidth = 256;
constexpr int maxPosition = 99;

// Reads a run of digits from `at`, saturating at `limit + 1` so that no count can overflow.
int readNumber(const QString &format, int &at, int limit)
{
    int number = 0;
    while (at < format.size() && isDigit(format.at(at))) {
        // With limit 256, "99999" climbs 9, 99, 257 and then stays at 257, so the caller sees a
        // value above the limit and treats it as out of range.
        number = std::min(number * 10 + format.at(at).digitValue(), limit + 1);
        ++at;
    }
    return number;
}

// Walks `format`, handing literal text to `literal` and each placeholder to `onPlaceholder`.
void scan(const QString &format, const std::function<void(QStringView)> &literal,
          const std::function<void(const Placeholder &, QStringView)> &onPlaceholder)
{
    int next = 1;
    int i = 0;
    const int n = format.size();
    while (i < n) {
        const int percent = format.indexOf(QLatin1Char('%'), i);
        if (percent < 0) {
            literal(QStringView(format).mid(i));
            return;
        }
        literal(QStringView(format).mid(i, percent - i));
        int j = percent + 1;
        // "%%" emits a single percent sign and consumes both characters.
        if (j < n && format.at(j) == QLatin1Char('%')) {
            literal(u"%");
            i = j + 1;
            continue;
        }
        Placeholder placeholder;
        // Optional "n$" position.
        int k = j;
        const int number = readNumber(format, k, maxPosition);
        bool outOfRange = false;
        // Digits count as a position only when a '$' follows and the number is non-zero. Otherwise
        // k is discarded and j stays put, so in "%5d" the 5 is read below as a width.
        if (k > j && k < n && format.at(k) == QLatin1Char('$') && number > 0) {
            placeholder.position = number;
            outOfRange = number > maxPosition;
            j = k + 1;
        }
        // A zero right after the percent (or after "n$") is the flag, not part of the width:
        // "%05d" gives zeroPad with width 5.
        if (j < n && format.at(j) == QLatin1Char('0')) {
            placeholder.zeroPad = true;
            ++j;
        }
        placeholder.width = readNumber(format, j, maxWidth);
        outOfRange = outOfRange || placeholder.width > maxWidth;
        // Length modifiers are skipped and have no effect, so "%lld" and "%d" behave the same.
        while (j < n && (format.at(j) == QLatin1Char('l') || format.at(j) == QLatin1Char('h')
                         || format.at(j) == QLatin1Char('q'))) {
            ++j;
        }
        const QChar conversion = j < n ? format.at(j) : QChar();
        // Runs from the percent through the conversion character, or to the end of the text when
        // the format stops early. A trailing "%5" therefore gives raw "%5".
        const QStringView raw = QStringView(format).mid(percent, std::min(j + 1, n) - percent);
        if (conversion == QLatin1Char('@')) {
            placeholder.conversion = QLatin1Char('@');
        } else if (conversion == QLatin1Char('d') || conversion == QLatin1Char('i')
                   || conversion == QLatin1Char('u')) {
            placeholder.conversion = QLatin1Char('d');
        }
        // Unknown or oversized placeholders go out verbatim, and scanning resumes right after
        // them; a lone '%' at the end comes out as "%".
        if (placeholder.conversion.isNull() || outOfRange) {
            literal(raw);
            i = percent + raw.size();
            continue;
        }
        if (placeholder.position == 0) {
            // Only unnumbered placeholders consume the sequential counter: in "%2$@ %@ %@" the
            // last two get positions 1 and 2.
            placeholder.position = next++;
        }
        onPlaceholder(placeholder, raw);
        i = j + 1;
    }
}

QString pad(QString text, const Placeholder &placeholder)
{
    // The width is a minimum and longer text is never cut.
    if (text.size() >= placeholder.width) {
        return text;
    }
    const qsizetype missing = placeholder.width - text.size();
    // Zero padding applies only to numbers and goes after a minus sign, so "-5" with "%04d"
    // becomes "-005". Text, or numbers without the flag, are padded with spaces on the left.
    if (placeholder.zeroPad && placeholder.conversion == QLatin1Char('d')) {
        const int signLength = text.startsWith(QLatin1Char('-')) ? 1 : 0;
        text.insert(signLength, QString(missing, QLatin1Char('0')));
        return text;
    }
    return QString(missing, QLatin1Char(' ')) + text;
}

} // namespace

QString PlaceholderFormatter::format(const QString &format, const QVariantList &arguments)
{
    QString out;
    out.reserve(format.size());
    scan(
        format, [&out](QStringView text) { out.append(text); },
        [&out, &arguments](const Placeholder &placeholder, QStringView) {
            const int index = placeholder.position - 1;
            // Positions start at 1, so the index is never negative. Positions past the end of the
            // list append nothing.
            if (index >= arguments.size()) {
                return;
            }
            const QVariant &argument = arguments.at(index);
            QString text;
            if (placeholder.conversion == QLatin1Char('d')) {
                bool ok = false;
                const qlonglong value = argument.toLongLong(&ok);
                // If a %d argument does not convert to a whole number, its text form is shown
                // instead.
                text = ok ? QString::number(value) : argument.toString();
            } else {
                text = argument.toString();
            }
            out.append(pad(text, placeholder));
        });
    return out;
}

std::optional<QStringList> PlaceholderFormatter::signature(const QString &format)
{
    QMap<int, QChar> kinds;
    bool clash = false;
    scan(
        format, [](QStringView) {},
        [&kinds, &clash](const Placeholder &placeholder, QStringView) {
            const auto it = kinds.constFind(placeholder.position);
            // Repeating a position with the same kind is accepted. "%1$@ %1$d" gives two kinds for
            // one position and refuses the signature.
            if (it != kinds.constEnd() && *it != placeholder.conversion) {
                clash = true;
            }
            kinds.insert(placeholder.position, placeholder.conversion);
        });
    if (clash) {
        return std::nullopt;
    }
    QStringList result;
    // QMap iterates in ascending key order, so the list follows position order wherever the
    // placeholders appear in the text.
    for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it) {
        result.append(QStringLiteral("%1:%2").arg(it.key()).arg(it.value()));
    }
    return result;
}

} // namespace brevilox
