#include "platform/linux/X11CompositorWatch.h"

#include "base/LogCategories.h"

namespace brevilox {

X11CompositorWatch::X11CompositorWatch(X11EventSource &source, int screen)
    : m_owner(source, QByteArrayLiteral("_NET_WM_CM_S"), screen)
{
    if (!m_owner.followsChanges()) {
        qCWarning(lcPlatform) << "no XFixes: a compositor that starts or stops later is not followed";
    }
    connect(&m_owner, &X11SelectionOwnerWatch::ownedChanged, this, [this](bool compositing) {
        qCInfo(lcPlatform) << "compositing manager" << (compositing ? "started" : "stopped");
        emit compositingChanged(compositing);
    });
}

X11CompositorWatch::~X11CompositorWatch() = default;

} // namespace brevilox
