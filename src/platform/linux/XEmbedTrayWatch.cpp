#include "platform/linux/XEmbedTrayWatch.h"

#include "base/LogCategories.h"

namespace brevilox {

XEmbedTrayWatch::XEmbedTrayWatch(X11EventSource &source, int screen, QObject *parent)
    : QObject(parent), m_owner(source, QByteArrayLiteral("_NET_SYSTEM_TRAY_S"), screen)
{
    connect(&m_owner, &X11SelectionOwnerWatch::ownedChanged, this, [this](bool present) {
        qCInfo(lcPlatform) << "XEmbed tray" << (present ? "appeared" : "went away");
        emit trayPresenceChanged(present);
    });
}

XEmbedTrayWatch::~XEmbedTrayWatch() = default;

} // namespace brevilox
