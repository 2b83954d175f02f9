#pragma once

#include "capture/FloatingIconState.h"
#include "capture/IconWindowing.h"

#include <QWidget>

#include <memory>

namespace brevilox {

class CompositorWatch;
class FloatingIconView;
class WindowMasking;
class IconHostView;

// The floating icon's window: a frameless, always-on-top tool window of 32 × 32 with a clear
// background that never takes focus and never activates our application, so the application
// holding the selection stays in front. Its host view reports hover and acts on the first press.
class IconWindow final : public QWidget, public IconWindowing {
    Q_OBJECT
public:
    static constexpr int kSide = 32;

    // `state` must outlive the window.
    explicit IconWindow(FloatingIconState &state);
    ~IconWindow() override;

    // Follows `watch` (which must outlive the window): without a compositor the window is cut to
    // the icon's disc, as large as it is drawn, and filled white under the icon so that the ring's
    // edge blends into white, not black. Without a watch the window counts on a compositor.
    void setCompositorWatch(CompositorWatch &watch);
    bool isMasked() const;

    IconHostView *hostView() const { return m_host; }
    FloatingIconView *iconView() const { return m_icon; }

    bool isShown() const override { return isVisible(); }
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF &frame) override;
    void showOnTop() override;
    void hideWindow() override;
    void setHelpText(const QString &text) override;
    void setHandlers(std::function<void(bool entered)> onHover, std::function<void()> onClick,
                     std::function<void()> onMove) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconHostView *m_host;
    QList<QMetaObject::Connection> m_handlerConnections;
    FloatingIconView *m_icon;
    QRectF m_frame;
    std::unique_ptr<WindowMasking> m_masking;
    QMetaObject::Connection m_scaleConnection;
};

} // namespace brevilox
