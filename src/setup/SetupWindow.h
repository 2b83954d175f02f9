#pragma once

#include <QWidget>

class QAbstractButton;

namespace brevilox {

// The set-up window: 560 × 500, with a close button only (no minimise, no maximise), fixed in size,
// movable by dragging its background, and light whatever the desktop's appearance. It hosts one
// content widget and reports its closing; its owner decides when it goes.
//
// It asks the window manager for no frame and draws its own close button in the content's top
// strip, where the step dots sit. Window managers may draw minimise and maximise whatever the
// hints ask (openbox ignores the Motif function bits for both and keeps maximise on a window that
// cannot be resized); only a frame left out entirely is honoured everywhere. The window stays a
// normal one, so it keeps its entry in task lists and window switchers, with its title.
class SetupWindow final : public QWidget {
    Q_OBJECT
public:
    explicit SetupWindow(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    QAbstractButton *closeButton() const { return m_close; }

    // Where the command panel is asked to open so that it stands centred on `frame` (the set-up
    // window's frame): the panel hangs its top-left corner 40 px left of and 16 px below the point.
    static QPointF panelAnchor(const QRectF &frame, const QSizeF &panelSize);

signals:
    void closed();

protected:
    // Activated with nothing focused inside, the window holds the focus itself: Qt would hand it to
    // the first button, which would then show a ring the user never asked for with a key.
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

    void resizeEvent(QResizeEvent *event) override;

private:
    void placeCloseButton();

    QWidget *m_content;
    QAbstractButton *m_close;
    QWidget *m_edge;
};

} // namespace brevilox
