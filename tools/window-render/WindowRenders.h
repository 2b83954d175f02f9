#pragma once

#include <QString>

#include <functional>
#include <memory>

class QSize;
class QWidget;

namespace brevilox::render {

// One picture: a name (the PNG's file name without extension) and a function that builds the
// widget to shoot, or shoots several states itself through `shoot`.
using Shoot = std::function<bool(QWidget &widget, const QString &name)>;
using Scene = std::function<bool(const Shoot &shoot)>;

// Adds scenes from any source file of this tool, at static initialisation:
//     static const bool registered = brevilox::render::add(QStringLiteral("settings"), [](const auto &shoot) {...});
bool add(const QString &group, Scene scene);

// A settings pane as the settings window shows it: inside the window's frame, so it is drawn with
// the window's own palette (a bare pane would take the desktop's). The frame owns `pane`.
std::unique_ptr<QWidget> inSettingsWindow(QWidget *pane, const QSize &size);

} // namespace brevilox::render
