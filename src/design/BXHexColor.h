#pragma once

#include <QColor>
#include <QString>

namespace brevilox {

// The colour of a hex string as the design tokens write them ("#02043E"). It never fails: every
// input yields some colour. The rules differ from Qt's CSS-style parsing on purpose:
//   - surrounding whitespace is trimmed and one leading "#" removed (a second one stays);
//   - an odd count of characters repeats the last one ("abc" -> "abcc"), more than eight keep
//     the first eight;
//   - the characters are read as one hexadecimal number (leading whitespace skipped, an optional
//     "0x"/"0X" prefix accepted, reading stops at the first non-digit, nothing read is 0);
//   - the character count, not the number of digits read, picks the layout:
//     2 = grey, 4 = grey + alpha, 6 = RGB, 8 = RGBA; 0 characters = opaque white.
// "abc" is therefore grey 0xAB at alpha 0xCC, not the CSS expansion "#aabbcc".
QColor hexColor(const QString &hex);

} // namespace brevilox
