#pragma once

#include <QRectF>
#include <QString>

#include <functional>

namespace brevilox {

// The floating icon's window as its controller sees it, so that the controller's rules can be
// exercised without a display. The real one is IconWindow.
class IconWindowing {
public:
    virtual ~IconWindowing() = default;

    virtual bool isShown() const = 0;
    // The frame last set, in global logical coordinates (y down).
    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF &frame) = 0;
    // Shows the window above every other window without activating our application or taking
    // focus from the application in front.
    virtual void showOnTop() = 0;
    virtual void hideWindow() = 0;
    // The tooltip and accessible name of the icon.
    virtual void setHelpText(const QString &text) = 0;
    // `onHover`: the pointer entered (true) or left (false) the icon; `onClick`: a press on it;
    // `onMove`: the pointer moved while over it.
    virtual void setHandlers(std::function<void(bool entered)> onHover, std::function<void()> onClick,
                             std::function<void()> onMove) = 0;
};

} // namespace brevilox
