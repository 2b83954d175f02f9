#pragma once

#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace brevilox {

class TrayHostWatch;

// The tray icon and the menu it opens, made before anything else the program starts so that the
// user sees the program at once; what the menu holds is filled in by its owner (the tray menu)
// before the event loop first runs, so no click can find it empty. A left click opens the same
// menu as a right click.
//
// Without a tray host the app runs on without an icon. Qt decides once per process whether its
// tray icon goes over D-Bus (StatusNotifierItem) or XEmbed, at the first question about trays, so
// nothing asks before a host is there: the icon is made as soon as the host watch reports one, at
// start or whenever it appears.
class TrayIcon final : public QObject {
    Q_OBJECT
public:
    // `hosts` outlives the icon.
    explicit TrayIcon(TrayHostWatch &hosts, QObject *parent = nullptr);
    ~TrayIcon() override;

    // The icon once a tray host was found, else nothing.
    QSystemTrayIcon *icon() const { return m_icon.get(); }
    // The menu the icon opens; it lives as long as the icon does.
    QMenu &menu() const { return *m_menu; }

public slots:
    // Makes the icon now if a tray host of either kind is there.
    void showIfHostExists();

private:
    void createIcon();

    TrayHostWatch &m_hosts;
    // Before the icon: a tray icon must go before the menu it shows.
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace brevilox
