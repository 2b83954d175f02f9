#include "platform/linux/X11WindowListExclusion.h"

#include "platform/linux/QtX11Connection.h"
#include "platform/linux/XcbReply.h"

#include <QEvent>
#include <QList>
#include <QWidget>

namespace brevilox {

namespace {

struct Atoms {
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t skipTaskbar = XCB_ATOM_NONE;
    xcb_atom_t skipPager = XCB_ATOM_NONE;
    bool isValid() const { return state && skipTaskbar && skipPager; }
};

Atoms atomsOf(xcb_connection_t *c)
{
    return {internAtom(c, "_NET_WM_STATE"), internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
            internAtom(c, "_NET_WM_STATE_SKIP_PAGER")};
}

} // namespace

X11WindowListExclusion::X11WindowListExclusion(QWidget &window) : QObject(&window), m_window(window)
{
    window.installEventFilter(this);
    if (window.isVisible()) {
        requestStates();
    }
}

bool X11WindowListExclusion::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends the show event to a top-level window before it maps it.
    if (watched == &m_window && event->type() == QEvent::Show && m_window.isWindow()) {
        writeStates();
    }
    return QObject::eventFilter(watched, event);
}

void X11WindowListExclusion::writeStates()
{
    xcb_connection_t *c = QtX11Connection::connection();
    if (!c || !m_window.testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    const Atoms atoms = atomsOf(c);
    if (!atoms.isValid()) {
        return;
    }
    const auto window = xcb_window_t(m_window.winId());
    QList<xcb_atom_t> states;
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atoms.state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        states = QList<xcb_atom_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (const xcb_atom_t state : {atoms.skipTaskbar, atoms.skipPager}) {
        if (!states.contains(state)) {
            states.append(state);
        }
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atoms.state, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.constData());
    xcb_flush(c);
}

void X11WindowListExclusion::requestStates()
{
    xcb_connection_t *c = QtX11Connection::connection();
    if (!c) {
        return;
    }
    const Atoms atoms = atomsOf(c);
    if (!atoms.isValid()) {
        return;
    }
    // One request adds both (EWMH: action 1 = add, source 1 = an application).
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(m_window.winId());
    message.type = atoms.state;
    message.data.data32[0] = 1;
    message.data.data32[1] = atoms.skipTaskbar;
    message.data.data32[2] = atoms.skipPager;
    message.data.data32[3] = 1;
    xcb_send_event(c, 0, QtX11Connection::root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
}

} // namespace brevilox
