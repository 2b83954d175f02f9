/*
 * Maps the three design weights to Qt weights, giving Normal for any other value.
 */
#include "design/BXTextWeight.h"

namespace brevilox {

QFont::Weight fontWeight(BXTextWeight weight)
{
    switch (weight) {
    case BXTextWeight::Bolder:
        return QFont::DemiBold;
    case BXTextWeight::Medium:
        return QFont::Medium;
    case BXTextWeight::Regular:
        return QFont::Normal;
    }
    return QFont::Normal;
}

} // namespace brevilox
