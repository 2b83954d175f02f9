#pragma once

#include <QList>
#include <QObject>

#include <memory>

#include <xcb/xcb.h>

class QSocketNotifier;

namespace brevilox::test {

// A stand-alone XEmbed system tray of our own, on a connection of its own: it takes the selection
// _NET_SYSTEM_TRAY_S<screen>, announces itself to the root window as the protocol says (MANAGER),
// and embeds every window that asks to dock (SYSTEM_TRAY_REQUEST_DOCK) side by side in its strip
// at the top left corner of the screen, 22 pixels per icon. UI thread only.
class XEmbedTrayManager final : public QObject {
    Q_OBJECT
public:
    static constexpr int kIconSize = 22;

    XEmbedTrayManager();
    ~XEmbedTrayManager() override;

    // False when the display is not there or another tray holds the selection.
    bool start();

    // The windows docked now, in order, each once (a destroyed one leaves the list).
    QList<xcb_window_t> docked() const { return m_docked; }
    // Where the n-th docked icon's centre is on the screen.
    QPoint iconCentre(int index) const;

signals:
    void dockRequested(quint32 window);

private:
    void dispatch();
    void dock(xcb_window_t window);
    xcb_atom_t atom(const char *name);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_tray = 0;
    xcb_atom_t m_opcode = 0;
    xcb_atom_t m_xembed = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<xcb_window_t> m_docked;
};

} // namespace brevilox::test
