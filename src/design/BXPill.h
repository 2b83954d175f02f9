#pragma once

#include "design/BXKeyboardButton.h"

#include <optional>

class QVariantAnimation;

namespace brevilox {

// The design system's chip: a capsule with a label, a selected look, an optional check mark
// before the text and an optional clear button after it. A click on the clear button emits
// `clearClicked` only; anywhere else, `clicked`. From the keyboard (BXKeyboardFocus) it takes focus by
// Tab, Space or Return is a click, and Delete or Backspace the clear button.
//
// Selected is the button's checked state. A click does not toggle it: the owner checks the pill
// when its model says so (a pick may be refused or may select other pills too).
class BXPill : public BXKeyboardButton {
    Q_OBJECT
public:
    static constexpr qreal kIconSize = 16.0;
    static constexpr qreal kGap = 4.0;
    static constexpr qreal kVerticalInset = 5.5;
    static constexpr qreal kLeadingInset = 12.0;
    static constexpr qreal kTrailingInset = 12.0;
    static constexpr qreal kTrailingInsetWithClear = 8.0;
    static constexpr int kFontPixelSize = 14;
    // A pill that has a maximum width takes this one once shown.
    static constexpr qreal kShownMaxWidth = 220.0;
    static constexpr int kSelectionAnimationMs = 100;

    BXPill(QString text, bool checked, bool hasCheckbox, bool hasClearButton, std::optional<qreal> maxWidth,
           QWidget *parent = nullptr);

    QString pillText() const { return m_text; }
    void setPillText(const QString &text);
    // Fill, border and colours follow the checked state over 0.1 s (ease-out).
    bool hasCheckbox() const { return m_hasCheckbox; }
    bool hasClearButton() const { return m_hasClearButton; }
    void setHasClearButton(bool on);
    std::optional<qreal> maxWidth() const { return m_maxWidth; }

    // Layout inside the widget (empty rects for absent parts); the clear rect is its hit area.
    QRectF checkmarkRect() const;
    QRectF textRect() const;
    QRectF clearButtonRect() const;
    // The label as drawn, elided to the room it has.
    QString displayedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clearClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Geometry {
        QRectF check;
        QRectF text;
        QRectF clear;
    };
    QFont textFont() const;
    qreal naturalWidth() const;
    Geometry contentLayout() const;
    void layoutChanged();
    void animateSelection(bool checked);

    QString m_text;
    bool m_hasCheckbox;
    bool m_hasClearButton;
    std::optional<qreal> m_maxWidth;

    bool m_clearPressed = false;
    qreal m_selection = 0.0; // 0 = unselected look, 1 = selected look, between while animating
    QVariantAnimation *m_animation = nullptr;
};

} // namespace brevilox
