#pragma once

#include <QString>
#include <QUrl>

namespace brevilox {

// The fully decoded value of the first query item called `name`, or an empty string. A later item
// of the same name never overrides the first, so an appended "&state=…" cannot replace the real one.
QString firstQueryValue(const QUrl &url, const QString &name);

} // namespace brevilox
