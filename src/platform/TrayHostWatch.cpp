#include "platform/TrayHostWatch.h"

namespace brevilox {

TrayHostWatch::TrayHostWatch(QObject *parent) : QObject(parent) {}

TrayHostWatch::~TrayHostWatch() = default;

TrayHostWatch::Kind TrayHostWatch::hostKind() const
{
    if (isHostRegistered()) {
        return Kind::statusNotifier;
    }
    return isXEmbedTrayPresent() ? Kind::xembed : Kind::none;
}

} // namespace brevilox
