/*
 * Turns a strings file into a key-to-value hash. parse() strictly decodes UTF-8 and drops a
 * leading byte-order mark, then a hand-written scanner walks the text one character at a time. The
 * scanner tracks a position and a 1-based line that advance() bumps on each newline, and stores
 * the latest problem text so fail() can report "line N: problem". Each entry must appear as
 * whitespace or comments, a quoted key, '=', a quoted value and ';', in that order, and the first
 * failure abandons the whole table. load() only reads a file before calling parse().
 */
#include "core/i18n/StringsTable.h"

#include <QFile>
#include <QStringDecoder>

namespace brevilox {
namespace {

class Parser {
public:
    // Holds a reference to the text, so the string must outlive the Parser; parse() keeps it alive
    // for the single run() call.
    explicit Parser(const QString &text) : m_text(text) {}

    std::optional<QHash<QString, QString>> run(QString *error)
    {
        QHash<QString, QString> entries;
        while (true) {
            if (!skipSpaceAndComments()) {
                return fail(error);
            }
            // Reached only after whitespace and comments are skipped, so trailing blanks or
            // comments end the table normally; an empty input gives an empty table.
            if (atEnd()) {
                return entries;
            }
            // The entry's first line, so a duplicate key is reported where its entry begins rather
            // than at the semicolon.
            const int entryLine = m_line;
            QString key;
            QString value;
            if (!readString(key) || !skipSpaceAndComments() || !expect(QLatin1Char('='))
                || !skipSpaceAndComments() || !readString(value) || !skipSpaceAndComments()
                || !expect(QLatin1Char(';'))) {
                return fail(error);
            }
            if (entries.contains(key)) {
                m_problem = QStringLiteral("key \"%1\" given twice").arg(key);
                m_line = entryLine;
                return fail(error);
            }
            entries.insert(key, value);
        }
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek(int ahead = 0) const
    {
        // Returns a null QChar past the end, so look-ahead comparisons never read out of bounds.
        return m_pos + ahead < m_text.size() ? m_text.at(m_pos + ahead) : QChar();
    }
    void advance()
    {
        // Callers advance only while not at the end; every call site checks atEnd() or a
        // successful peek first.
        if (m_text.at(m_pos) == QLatin1Char('\n')) {
            ++m_line;
        }
        ++m_pos;
    }

    // std::nullopt_t converts to any optional return type, so every failure path can end with
    // `return fail(error)`.
    std::nullopt_t fail(QString *error) const
    {
        if (error) {
            *error = QStringLiteral("line %1: %2").arg(m_line).arg(m_problem);
        }
        return std::nullopt;
    }

    bool problem(const QString &text)
    {
        m_problem = text;
        return false;
    }

    // Returns false only for an unterminated block comment. A line comment may run to the end of
    // the text.
    bool skipSpaceAndComments()
    {
        while (!atEnd()) {
            const QChar c = peek();
            if (c.isSpace()) {
                advance();
            } else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('*')) {
                advance();
                advance();
                while (!(peek() == QLatin1Char('*') && peek(1) == QLatin1Char('/'))) {
                    if (atEnd()) {
                        return problem(QStringLiteral("unterminated comment"));
                    }
                    advance();
                }
                advance();
                advance();
            } else if (c == QLatin1Char('/') && peek(1) == QLatin1Char('/')) {
                while (!atEnd() && peek() != QLatin1Char('\n')) {
                    advance();
                }
            } else {
                return true;
            }
        }
        return true;
    }

    bool expect(QChar wanted)
    {
        if (atEnd() || peek() != wanted) {
            return problem(QStringLiteral("expected '%1'").arg(wanted));
        }
        advance();
        return true;
    }

    bool readHex4(char16_t &unit)
    {
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = atEnd() ? -1 : hexValue(peek());
            if (digit < 0) {
                return problem(QStringLiteral("bad \\u escape"));
            }
            unit = static_cast<char16_t>(unit * 16 + digit);
            advance();
        }
        return true;
    }

    static int hexValue(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9') {
            return u - '0';
        }
        if (u >= 'a' && u <= 'f') {
            return u - 'a' + 10;
        }
        if (u >= 'A' && u <= 'F') {
            return u - 'A' + 10;
        }
        return -1;
    }

    bool readString(QString &out)
    {
        if (!expect(QLatin1Char('"'))) {
            // Replaces the generic "expected '\"'" message with a clearer one.
            return problem(QStringLiteral("expected a quoted string"));
        }
        out.clear();
        while (true) {
            if (atEnd()) {
                return problem(QStringLiteral("unterminated string"));
            }
            const QChar c = peek();
            // The character is consumed before it is examined, so the closing quote is gone when
            // the loop breaks.
            advance();
            if (c == QLatin1Char('"')) {
                break;
            }
            if (c != QLatin1Char('\\')) {
                out.append(c);
                continue;
            }
            if (atEnd()) {
                return problem(QStringLiteral("unterminated string"));
            }
            const QChar e = peek();
            advance();
            switch (e.unicode()) {
            case '"': out.append(QLatin1Char('"')); break;
            case '\\': out.append(QLatin1Char('\\')); break;
            case 'n': out.append(QLatin1Char('\n')); break;
            case 't': out.append(QLatin1Char('\t')); break;
            case 'r': out.append(QLatin1Char('\r')); break;
            // \0 puts a NUL character into the value; it does not end the string.
            case '0': out.append(QChar(u'\0')); break;
            case 'u':
            // Both spellings read exactly four digits, so a character above U+FFFF must be written
            // as two escapes forming a surrogate pair.
            case 'U': {
                char16_t unit = 0;
                if (!readHex4(unit)) {
                    return false;
                }
                out.append(QChar(unit));
                break;
            }
            default:
                return problem(QStringLiteral("unknown escape \\%1").arg(e));
            }
        }
        // A lone surrogate cannot become text; better to refuse the table than show garbage.
        for (int i = 0; i < out.size(); ++i) {
            const QChar c = out.at(i);
            if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
                ++i;
            } else if (c.isSurrogate()) {
                return problem(QStringLiteral("unpaired surrogate"));
            }
        }
        return true;
    }

    const QString &m_text;
    int m_pos = 0;
    // Lines count from 1 and refer to the line the position is on when the problem occurs.
    int m_line = 1;
    QString m_problem;
};

} // namespace

std::optional<StringsTable> StringsTable::parse(const QByteArray &utf8, QString *error)
{
    // The whole buffer is decoded at once, so any malformed byte sets hasError() and rejects the
    // table.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(utf8);
    if (decoder.hasError()) {
        if (error) {
            *error = QStringLiteral("not valid UTF-8");
        }
        return std::nullopt;
    }
    // A byte-order mark decodes to U+FEFF; removing it lets a file that starts with one parse like
    // any other.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    auto entries = Parser(text).run(error);
    if (!entries) {
        return std::nullopt;
    }
    StringsTable table;
    table.m_entries = std::move(*entries);
    return table;
}

std::optional<StringsTable> StringsTable::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) {
            *error = QStringLiteral("cannot open %1").arg(path);
        }
        return std::nullopt;
    }
    return parse(file.readAll(), error);
}

std::optional<QString> StringsTable::value(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    // Returns a copy of the stored text, or absent for an unknown key; callers choose their own
    // fallback.
    return it == m_entries.constEnd() ? std::nullopt : std::optional(*it);
}

} // namespace brevilox
