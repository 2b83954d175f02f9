#pragma once

#include <QObject>

#include <xcb/xproto.h>

class QWidget;

namespace brevilox {

// Keeps one of our floating windows (the selection icon, the command panel) out of the desktop's
// window lists: taskbars, pagers and window switchers skip windows whose _NET_WM_STATE holds
// _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER. Qt sets neither, and a window manager
// drops the whole property when a window is withdrawn (openbox and xfwm4 do), so the two states are
// written again before every map: on the window's show event, which Qt sends before it maps the
// window and merges its own states into what it finds there. A window already on screen gets them
// through the window manager. The window type stays Qt's utility type for tool windows.
//
// Lives as a child of the window it was made for. Does nothing without an X11 display.
class X11WindowListExclusion final : public QObject {
    Q_OBJECT
public:
    explicit X11WindowListExclusion(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Atoms {
        xcb_atom_t state = XCB_ATOM_NONE;
        xcb_atom_t skipTaskbar = XCB_ATOM_NONE;
        xcb_atom_t skipPager = XCB_ATOM_NONE;
        bool isValid() const { return state && skipTaskbar && skipPager; }
    };
    // Asked of the server once (three requests, one wait), then kept: a show happens before every
    // map of the panel and waits on the server for nothing but the window's property.
    const Atoms &atoms(xcb_connection_t *c);

    // Merges both states into the property of the withdrawn window (the window manager reads it at map).
    void writeStates();
    // Asks the window manager to add both states to the mapped window.
    void requestStates();

    QWidget &m_window;
    Atoms m_atoms;
};

} // namespace brevilox
