#include "design/BXTextWeight.h"

namespace brevilox {

QFont::Weight fontWeight(BXTextWeight weight)
{
    switch (weight) {
    case BXTextWeight::bolder:
        return QFont::DemiBold;
    case BXTextWeight::medium:
        return QFont::Medium;
    case BXTextWeight::regular:
        return QFont::Normal;
    }
    return QFont::Normal;
}

} // namespace brevilox
