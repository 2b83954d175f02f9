#pragma once

#include <QIcon>
#include <QString>

#include <functional>

namespace brevilox {

// An icon of a BXButton, drawn as a template image in the label colour.
struct BXButtonIcon {
    QIcon content;
    // Run when the icon itself is clicked; when empty, such a click runs the button's action.
    std::function<void()> action;

    // An icon from the application's images ("ic_copy2"...).
    static BXButtonIcon named(const QString &imageName, std::function<void()> action = {});
};

} // namespace brevilox
