#pragma once

#include <QObject>

#include <xcb/xcb.h>

namespace brevilox {

class X11EventSource;

// Whether some client owns the selection `<prefix><screen>` (a manager announcing itself, as
// EWMH and the system tray protocol ask). The owner is read once, then XFixes reports every change
// of owner (set, owner window destroyed, owner client gone) on our own X connection; without
// XFixes the state read at the start is kept.
class X11SelectionOwnerWatch final : public QObject {
    Q_OBJECT
public:
    // `source` must outlive the watch; `screen` is the X screen number ($DISPLAY's when -1).
    X11SelectionOwnerWatch(X11EventSource &source, const QByteArray &prefix, int screen = -1, QObject *parent = nullptr);
    ~X11SelectionOwnerWatch() override;

    bool isOwned() const { return m_owned; }
    // False when changes of owner cannot be followed (no XFixes, or no X connection).
    bool followsChanges() const { return m_xfixesEvent >= 0; }

signals:
    void ownedChanged(bool owned);

private:
    void handle(xcb_generic_event_t *event);

    X11EventSource &m_source;
    quint64 m_listener = 0;
    xcb_atom_t m_selection = XCB_NONE;
    int m_xfixesEvent = -1; // the XFixes selection-notify event code, when XFixes is there
    bool m_owned = false;
};

} // namespace brevilox
