/*
 * Expands printf-style placeholders that may carry a position, a zero flag and a width, and
 * describes a format by the kind of value used at each position. scan is the single parser: it
 * passes literal runs and recognised placeholders to two callbacks. format fills those callbacks
 * with argument text, and signature collects position-to-kind pairs from them.
 */
#include "core/PlaceholderFormatter.h"

#include <QMap>

#include <functional>

namespace brevilox {
namespace {

struct Spec {
    int position = 0;   // 1-based
    QChar conversion;   // '@' or 'd'
    bool zeroPad = false;
    int width = 0;
};

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Walks `format`, handing literal text to `literal` and each placeholder to `placeholder`.
void scan(const QString &format, const std::function<void(QStringView)> &literal,
          const std::function<void(const Spec &, QStringView)> &placeholder)
{
    // Next implicit position; only placeholders without an "n$" advance it, so in "%2$@ %@" the
    // second placeholder takes position 1.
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
        if (j < n && format.at(j) == QLatin1Char('%')) {
            literal(u"%");
            i = j + 1;
            continue;
        }
        Spec spec;
        // Optional "n$" position.
        int k = j;
        int number = 0;
        while (k < n && isDigit(format.at(k))) {
            number = number * 10 + format.at(k).digitValue();
            ++k;
        }
        // Only digits followed by '$', with a number above zero, form a position; otherwise j
        // stays put and the same digits are read again below as flag and width.
        if (k > j && k < n && format.at(k) == QLatin1Char('$') && number > 0) {
            spec.position = number;
            j = k + 1;
        }
        if (j < n && format.at(j) == QLatin1Char('0')) {
            spec.zeroPad = true;
            ++j;
        }
        while (j < n && isDigit(format.at(j))) {
            spec.width = spec.width * 10 + format.at(j).digitValue();
            ++j;
        }
        // Length modifiers such as the two l's in "%lld" are skipped, so that placeholder is
        // treated like "%d".
        while (j < n && (format.at(j) == QLatin1Char('l') || format.at(j) == QLatin1Char('h')
                         || format.at(j) == QLatin1Char('q'))) {
            ++j;
        }
        const QChar conversion = j < n ? format.at(j) : QChar();
        // The placeholder's own text up to its conversion character; a '%' at the very end yields
        // just "%".
        const QStringView raw = QStringView(format).mid(percent, std::min(j + 1, n) - percent);
        if (conversion == QLatin1Char('@')) {
            spec.conversion = QLatin1Char('@');
        } else if (conversion == QLatin1Char('d') || conversion == QLatin1Char('i')
                   || conversion == QLatin1Char('u')) {
            spec.conversion = QLatin1Char('d');
        } else {
            // An unrecognised conversion, such as "%x", is copied out unchanged.
            literal(raw);
            i = percent + raw.size();
            continue;
        }
        if (spec.position == 0) {
            spec.position = next++;
        }
        placeholder(spec, raw);
        i = j + 1;
    }
}

QString pad(QString text, const Spec &spec)
{
    if (text.size() >= spec.width) {
        return text;
    }
    const qsizetype missing = spec.width - text.size();
    // Zeros go after a leading minus, so "-42" with width 5 becomes "-0042"; spaces, used for '@'
    // or when the zero flag is absent, go in front, giving "  -42".
    if (spec.zeroPad && spec.conversion == QLatin1Char('d')) {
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
        [&out, &arguments](const Spec &spec, QStringView) {
            const int index = spec.position - 1;
            // A placeholder whose position has no argument writes nothing.
            if (index >= arguments.size()) {
                return;
            }
            const QVariant &argument = arguments.at(index);
            QString text;
            if (spec.conversion == QLatin1Char('d')) {
                bool ok = false;
                const qlonglong value = argument.toLongLong(&ok);
                // A 'd' argument that does not convert to an integer is written as its plain text.
                text = ok ? QString::number(value) : argument.toString();
            } else {
                text = argument.toString();
            }
            out.append(pad(text, spec));
        });
    return out;
}

std::optional<QStringList> PlaceholderFormatter::signature(const QString &format)
{
    QMap<int, QChar> kinds;
    bool clash = false;
    scan(
        format, [](QStringView) {},
        [&kinds, &clash](const Spec &spec, QStringView) {
            const auto it = kinds.constFind(spec.position);
            // A position used once as '@' and once as 'd' makes the whole signature absent.
            if (it != kinds.constEnd() && *it != spec.conversion) {
                clash = true;
            }
            kinds.insert(spec.position, spec.conversion);
        });
    if (clash) {
        return std::nullopt;
    }
    // QMap keeps positions sorted, so "%2$d %1$@" gives ["1:@", "2:d"], and a repeated position
    // appears once.
    QStringList result;
    for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it) {
        result.append(QStringLiteral("%1:%2").arg(it.key()).arg(it.value()));
    }
    return result;
}

} // namespace brevilox
