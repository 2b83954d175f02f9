/*
 * Keeps a widget's top-level window flagged to skip taskbars and pagers, by two routes. While the
 * window is withdrawn, the show-event filter calls writeStates(), which merges the two atoms into
 * _NET_WM_STATE directly. When the window is already visible at construction, requestStates() asks
 * the window manager through a client message sent to the root. Both routes use atoms(), which
 * interns the three names and reuses them once all three are valid.
 */
#include "platform/linux/X11WindowListExclusion.h"

#include "platform/linux/QtX11Connection.h"
#include "platform/linux/XcbReply.h"

#include <QEvent>
#include <QList>
#include <QWidget>

#include <cstring>

namespace brevilox {

X11WindowListExclusion::X11WindowListExclusion(QWidget &window) : QObject(&window), m_window(window)
{
    // Parented to the window, so the filter and this object go away with it.
    window.installEventFilter(this);
    if (window.isVisible()) {
        requestStates();
    }
}

const X11WindowListExclusion::Atoms &X11WindowListExclusion::atoms(xcb_connection_t *c)
{
    if (m_atoms.isValid()) {
        return m_atoms;
    }
    // All three requests go out before any reply is awaited, so the lookup costs one round trip.
    // If any atom comes back NONE, the next call asks again.
    const auto ask = [c](const char *name) { return xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name); };
    const xcb_intern_atom_cookie_t cookies[] = {ask("_NET_WM_STATE"), ask("_NET_WM_STATE_SKIP_TASKBAR"),
                                                ask("_NET_WM_STATE_SKIP_PAGER")};
    xcb_atom_t *const fields[] = {&m_atoms.state, &m_atoms.skipTaskbar, &m_atoms.skipPager};
    for (int i = 0; i < 3; ++i) {
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        *fields[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return m_atoms;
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
    // Proceeds only when the native window already exists, since calling winId() on an uncreated
    // widget would create one.
    if (!c || !m_window.testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    const Atoms &atoms = this->atoms(c);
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
    // Missing states are appended and existing ones kept: [ABOVE] becomes [ABOVE, SKIP_TASKBAR,
    // SKIP_PAGER], and a list that already holds both is written back unchanged.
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
    const Atoms &atoms = this->atoms(c);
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
    // The message goes to the root with both substructure masks so that the window manager, which
    // redirects substructure, receives it.
    xcb_send_event(c, 0, QtX11Connection::root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
}

} // namespace brevilox
