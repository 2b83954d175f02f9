#pragma once

#include "shell/style/StyleModel.h"

#include <QAbstractButton>
#include <QPoint>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

namespace brevilox {

// One style option as a selectable chip: a capsule with a check mark when enabled and a yellow
// border, padded 12 across when enabled and 16 when not. It can be dragged and is a drop target;
// what a drag or a drop does is the editor's business, reached through the signals below.
class StyleOptionChip final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kFontPixelSize = 14;
    static constexpr int kCheckPixelSize = 10;
    static constexpr qreal kSpacing = 6.0;
    static constexpr qreal kEnabledInset = 12.0;
    static constexpr qreal kDisabledInset = 16.0;
    static constexpr qreal kVerticalInset = 7.0;
    static constexpr qreal kCornerRadius = 20.0;
    static constexpr qreal kBorderWidth = 1.5;

    StyleOptionChip(QString name, StyleModel::Category category, QString title, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    StyleModel::Category category() const { return m_category; }
    QString title() const { return m_title; }
    bool isOptionEnabled() const { return m_optionEnabled; }
    void setOptionEnabled(bool enabled);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // A drag leaves the chip; whoever runs it does so inside this emission, so it is sent directly.
    void dragStarted();
    // Something is dragged onto the chip or dropped on it: the receiver accepts or ignores `event`.
    void dragEntered(QDragEnterEvent *event);
    void dropped(QDropEvent *event);
    void contextMenuRequested(const QPoint &globalPosition);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QFont titleFont() const;
    qreal horizontalInset() const { return m_optionEnabled ? kEnabledInset : kDisabledInset; }

    QString m_name;
    StyleModel::Category m_category;
    QString m_title;
    bool m_optionEnabled = false;
    QPoint m_pressPosition;
    bool m_pressed = false;
};

} // namespace brevilox
