/*
 * Builds a reader over a folder, capturing the root by value and adding a slash only when the root
 * lacks one. It returns a file's content only when both opening and reading succeed.
 */
#include "core/i18n/ResourceReader.h"

#include <QFile>

namespace brevilox {

ResourceReader ResourceReader::directory(const QString &root)
{
    return ResourceReader([root](const QString &name) -> std::optional<QByteArray> {
        QFile file(root + (root.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + name);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        const QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            return std::nullopt;
        }
        return data;
    });
}

} // namespace brevilox
