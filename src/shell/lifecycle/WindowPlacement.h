#pragma once

class QWidget;

namespace brevilox {

// Where the shell's windows appear: centred on the screen that holds the pointer (the screen the
// user is looking at), inside its available area.
class WindowPlacement {
public:
    static void centreOnPointerScreen(QWidget &window);
};

} // namespace brevilox
