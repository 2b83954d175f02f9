/*
 * Walks the fully decoded query items in order and returns the value of the first whose name
 * matches exactly, else an empty string.
 */
#include "base/UrlQueryValue.h"

#include <QUrlQuery>

namespace brevilox {

QString firstQueryValue(const QUrl &url, const QString &name)
{
    const QUrlQuery query(url);
    const QList<QPair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
    for (const auto &[key, value] : items) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

} // namespace brevilox
