/*
 * Makes a button icon from an image name looked up in ImageLibrary, with an optional action.
 */
#include "panel/design/BXButtonIcon.h"

#include "panel/design/ImageLibrary.h"

namespace brevilox {

BXButtonIcon BXButtonIcon::named(const QString &imageName, std::function<void()> action)
{
    return BXButtonIcon{ImageLibrary::icon(imageName), std::move(action)};
}

} // namespace brevilox
