#include "shell/tray/TrayIcon.h"

#include "base/LogCategories.h"
#include "design/BXImageLibrary.h"
#include "platform/TrayHostWatch.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace brevilox {

TrayIcon::TrayIcon(TrayHostWatch &hosts, QObject *parent)
    : QObject(parent), m_hosts(hosts), m_menu(std::make_unique<QMenu>())
{
    connect(&m_hosts, &TrayHostWatch::hostMayHaveRegistered, this, &TrayIcon::showIfHostExists);
    showIfHostExists();
    if (!m_icon) {
        qCInfo(lcShell) << "No tray host yet; the icon appears when one registers";
    }
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::showIfHostExists()
{
    if (m_icon) {
        return;
    }
    // Asked once per call: the toolkit asks the same question when the icon is made and keeps
    // its answer for the whole run (an XEmbed icon stays one even if a StatusNotifier host comes).
    const TrayHostWatch::Kind kind = m_hosts.hostKind();
    if (kind == TrayHostWatch::Kind::None) {
        return;
    }
    createIcon();
    qCInfo(lcShell) << "Tray icon shown"
                    << (kind == TrayHostWatch::Kind::XEmbed ? "in an XEmbed tray" : "to a StatusNotifier host");
}

void TrayIcon::createIcon()
{
    m_icon = std::make_unique<QSystemTrayIcon>(BXImageLibrary::trayIcon());
    m_icon->setToolTip(QStringLiteral("Brevilox"));
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            m_menu->popup(QCursor::pos());
        }
    });
    m_icon->show();
}

} // namespace brevilox
