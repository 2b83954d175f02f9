/*
 * Builds a button icon by looking up an image name in the application's image library, keeping the
 * optional click action.
 */
#include "design/BXButtonIcon.h"

#include "design/BXImageLibrary.h"

namespace brevilox {

BXButtonIcon BXButtonIcon::named(const QString &imageName, std::function<void()> action)
{
    return BXButtonIcon{BXImageLibrary::icon(imageName), std::move(action)};
}

} // namespace brevilox
