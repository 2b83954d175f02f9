#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace brevilox {

// Reads a named application resource ("commands.json"): the whole content, or absent when it does
// not exist or cannot be read. Must be safe to call from a worker thread.
class ResourceReader {
public:
    using ReadFunction = std::function<std::optional<QByteArray>(const QString &name)>;

    explicit ResourceReader(ReadFunction read) : m_read(std::move(read)) {}

    // The files of a folder; the application's Qt resources (":/") by default.
    static ResourceReader directory(const QString &root);
    static ResourceReader application() { return directory(QStringLiteral(":/")); }

    std::optional<QByteArray> read(const QString &name) const { return m_read ? m_read(name) : std::nullopt; }

private:
    ReadFunction m_read;
};

} // namespace brevilox
