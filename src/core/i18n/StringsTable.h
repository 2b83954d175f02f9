#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace brevilox {

// One localisation table ("Localizable.strings"): `"key" = "value";` entries with /* */ and //
// comments and the escapes \" \\ \n \t \r \0 and \uXXXX (surrogate pairs as two \u escapes).
// Parsing is strict: anything else — a missing quote or semicolon, an unknown escape, text
// outside an entry, a key given twice, bytes that are not UTF-8 — rejects the whole table, so a
// broken table never half-loads.
class StringsTable {
public:
    // The table, or absent with `error` (when given) naming the problem and its line.
    static std::optional<StringsTable> parse(const QByteArray &utf8, QString *error = nullptr);
    // Reads and parses a file (a Qt resource path works too); absent when it cannot be opened or parsed.
    static std::optional<StringsTable> load(const QString &path, QString *error = nullptr);

    std::optional<QString> value(const QString &key) const;
    bool contains(const QString &key) const { return m_entries.contains(key); }
    QStringList keys() const { return m_entries.keys(); }
    int size() const { return static_cast<int>(m_entries.size()); }

private:
    QHash<QString, QString> m_entries;
};

} // namespace brevilox
