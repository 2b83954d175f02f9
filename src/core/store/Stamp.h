#pragma once

#include <QString>

namespace brevilox {

// A fresh change stamp: a random UUID in upper case with hyphens (36 characters). Writers of a
// shared value store one beside it; readers reload when the stored stamp differs from theirs.
QString newStamp();

} // namespace brevilox
