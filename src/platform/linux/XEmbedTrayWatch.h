#pragma once

#include <QObject>

#include <xcb/xcb.h>

namespace brevilox {

class X11EventSource;

// An XEmbed tray manager owns the selection _NET_SYSTEM_TRAY_S<screen> while it runs (as the
// system tray protocol requires). The owner is read once, then XFixes reports every change of owner
// on our own X connection; without XFixes the state read at the start is kept.
class XEmbedTrayWatch final : public QObject {
    Q_OBJECT
public:
    // `source` must outlive the watch; `screen` is the X screen number ($DISPLAY's when -1).
    explicit XEmbedTrayWatch(X11EventSource &source, int screen = -1, QObject *parent = nullptr);
    ~XEmbedTrayWatch() override;

    bool isTrayPresent() const { return m_present; }

signals:
    void trayPresenceChanged(bool present);

private:
    void handle(xcb_generic_event_t *event);

    X11EventSource &m_source;
    quint64 m_listener = 0;
    xcb_atom_t m_selection = XCB_NONE;
    int m_xfixesEvent = -1; // the XFixes selection-notify event code, when XFixes is there
    bool m_present = false;
};

} // namespace brevilox
