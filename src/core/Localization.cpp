#include "core/Localization.h"

namespace brevilox {

// Placeholder until the language tables exist: every text is its key.
QString localized(const QString &key) { return key; }

} // namespace brevilox
