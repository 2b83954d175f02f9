#include "design/BXHexColor.h"

#include <optional>

namespace brevilox {

namespace {

std::optional<int> hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return std::nullopt;
}

// Reads one unsigned hexadecimal number the way a platform scanner does: leading whitespace is
// skipped, "0x"/"0X" is an optional prefix, reading stops at the first non-digit, and a string
// without digits reads as 0. The caller passes at most eight characters, so nothing overflows.
quint32 scanHex(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) {
        ++i;
    }
    if (i + 1 < text.size() && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        i += 2; // a bare "0x" reads as 0 either way
    }
    quint32 value = 0;
    for (; i < text.size(); ++i) {
        const auto digit = hexDigit(text.at(i));
        if (!digit) {
            break;
        }
        value = (value << 4) | quint32(*digit);
    }
    return value;
}

} // namespace

QColor hexColor(const QString &hex)
{
    QString s = hex.trimmed();
    if (s.startsWith(u'#')) {
        s.remove(0, 1);
    }
    if (s.size() % 2 == 1) {
        s.append(s.back());
    }
    if (s.size() > 8) {
        s.truncate(8);
    }
    const quint32 v = scanHex(s);
    const auto byte = [v](int shift) { return int((v >> shift) & 0xFF); };
    switch (s.size()) {
    case 2:
        return QColor(byte(0), byte(0), byte(0), 255);
    case 4:
        return QColor(byte(8), byte(8), byte(8), byte(0));
    case 6:
        return QColor(byte(16), byte(8), byte(0), 255);
    case 8:
        return QColor(byte(24), byte(16), byte(8), byte(0));
    default:
        return QColor(255, 255, 255, 255);
    }
}

} // namespace brevilox
