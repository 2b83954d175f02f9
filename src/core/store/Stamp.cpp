/*
 * Formats a random QUuid without braces, in upper case.
 */
#include "core/store/Stamp.h"

#include <QUuid>

namespace brevilox {

QString newStamp() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

} // namespace brevilox
