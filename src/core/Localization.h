#pragma once

#include <QString>

namespace brevilox {

// The text for `key` in the language in force: the active language's table, else the main
// (English) table; the key itself when neither has it. Every user-facing text goes through here.
QString localized(const QString &key);

} // namespace brevilox
