/*
 * A titled window holding one centred, wrapping label. `present` makes it visible and asks to
 * bring it forward.
 */
#include "shell/PlaceholderWindow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace brevilox {

PlaceholderWindow::PlaceholderWindow(const QString &title, const QString &text, QWidget *parent) : QWidget(parent)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(text, this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    // This sets only the starting size; the user can resize the window.
    resize(420, 160);
}

void PlaceholderWindow::present()
{
    // The window is shown before it is raised and activated. The window manager may still refuse
    // the focus.
    show();
    raise();
    activateWindow();
}

} // namespace brevilox
