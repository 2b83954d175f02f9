/*
 * Picks where a tray icon would show from two virtual probes, asking StatusNotifier first.
 */
#include "platform/TrayHostWatch.h"

namespace brevilox {

TrayHostWatch::TrayHostWatch(QObject *parent) : QObject(parent) {}

TrayHostWatch::~TrayHostWatch() = default;

TrayHostWatch::Kind TrayHostWatch::hostKind() const
{
    if (isHostRegistered()) {
        return Kind::StatusNotifier;
    }
    // Reached only without a StatusNotifier host; the default XEmbed probe gives None.
    return isXEmbedTrayPresent() ? Kind::XEmbed : Kind::None;
}

} // namespace brevilox
