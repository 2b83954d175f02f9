#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>

class QKeyEvent;
class QWindow;

namespace brevilox {

class CompositorWatch;
class WindowMasking;

// The command panel's window: a frameless, always-on-top tool window of 440 × 440 with a clear
// background, kept for the whole run (hiding only orders it out). It can take key focus, but
// showing it never activates it by itself: its owner decides when it becomes the active window.
// Dragging its background (any press that no control inside takes) moves it.
//
// `interacted` announces every mouse press and key press inside the panel before anything
// else does, also before the panel's own controls and shortcuts: an application-wide event filter
// catches the press as it arrives at the panel's window (or at a pop-up opened from it).
class PanelWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 440;
    // Room around the card for the shadow we draw while a compositor runs (it blends it).
    static constexpr int kShadowMargin = 12;

    explicit PanelWindow(QWidget *parent = nullptr);
    ~PanelWindow() override;

    // Makes `view` (taken over) the panel's content, filling the whole panel.
    void setContentView(QWidget *view);
    QWidget *contentView() const { return m_contentView; }

    // The panel's card in global logical coordinates (y down): the window without its shadow.
    QRectF frame() const;
    void setFrameOrigin(const QPointF &topLeft);
    bool isShown() const { return isVisible(); }
    // Shows the panel above other windows without making it the active window.
    void showOnTop();
    // Makes the panel the active window (the window that receives the keyboard). The focus inside
    // stays where it is; a panel with no focused control yet holds the focus itself.
    void activate();
    // Hiding also ends a drag in progress.
    void setVisible(bool visible) override;

    // Follows `watch` (which must outlive the window): without a compositor the window is cut to the
    // panel's rounded card, so no black shows outside its corners, and filled with the card's colour
    // under the content, so the card's anti-aliased edge blends into that, not black; with one the
    // window is translucent and draws the card's shadow around it (the card stays where it is when
    // this changes). Without a watch the window is the card alone, translucent, without a shadow.
    void setCompositorWatch(CompositorWatch &watch);
    bool isMasked() const;
    bool drawsShadow() const { return m_margin > 0; }

    // Whether `window` is the panel's window or a pop-up opened from it.
    bool ownsWindow(const QWindow *window) const;

signals:
    // A mouse press or key press inside the panel, before the panel's own controls see it.
    void interacted();
    // The window painted itself; its content follows in the same pass, before the frame is shown.
    void framePainted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab, Shift+Tab and the controls' arrow keys all end here: the next control in reading order.
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // One key press reaches the window twice (as a shortcut override, then as the press itself)
    // unless a shortcut takes it after the first: it is reported once.
    struct KeyStamp {
        quint64 timestamp = 0;
        int key = 0;
        quint32 scanCode = 0;
        bool operator==(const KeyStamp &) const = default;
    };
    static KeyStamp stampOf(const QKeyEvent *event);

    QWidget *m_contentView = nullptr;
    std::optional<KeyStamp> m_pendingOverride;
    std::optional<QPointF> m_dragStart;
    void setShadowMargin(int margin);

    std::unique_ptr<WindowMasking> m_masking;
    CompositorWatch *m_watch = nullptr;
    int m_margin = 0; // global pointer minus the window's origin, while dragging by hand
};

} // namespace brevilox
