#pragma once

#include "base/Scheduler.h"
#include "design/BXSpinner.h"
#include "design/BXButtonContent.h"
#include "design/BXButtonIcon.h"
#include "design/BXButtonStyle.h"
#include "design/BXButtonType.h"
#include "design/BXKeyboardButton.h"
#include "design/BXTextStyle.h"
#include "design/BXTextWeight.h"

#include <QPointF>
#include <QUrl>

#include <functional>
#include <optional>


namespace brevilox {

// The design system's push button: a title with optional leading and trailing icons in one of
// five looks, optionally as wide as offered, with a loading state, a disabled look, press feedback
// and an optional long-press action. With a URL it is a link of the same look.
//
// The disabled look changes colours only: the button still fires its action on click and on any
// shortcut the caller attached (setShortcut, QShortcut -> click()). Callers decide what a click
// does. The widget takes no keyboard focus of its own.
class BXButton : public BXKeyboardButton {
    Q_OBJECT
public:
    static constexpr Scheduler::Duration kLongPressDuration{300};
    static constexpr qreal kLongPressMaxMovement = 10.0;
    static constexpr qreal kIconSize = 16.0;
    static constexpr qreal kSpacing = 4.0;
    static constexpr qreal kCornerRadius = 8.0;
    static constexpr qreal kLoadingOpacity = 0.7;

    BXButton(Scheduler &scheduler, BXButtonContent text,
             BXButtonType buttonType = BXButtonType::Secondary, QWidget *parent = nullptr);
    ~BXButton() override;

    const BXButtonContent &content() const { return m_text; }
    BXButtonType buttonType() const { return m_buttonType; }
    BXTextStyle textStyle() const { return m_textStyle; }
    void setTextStyle(BXTextStyle style);
    BXTextWeight textWeight() const { return m_textWeight; }
    void setTextWeight(BXTextWeight weight);
    const std::optional<BXButtonIcon> &leadingContent() const { return m_leading; }
    void setLeadingContent(std::optional<BXButtonIcon> icon);
    const std::optional<BXButtonIcon> &trailingContent() const { return m_trailing; }
    void setTrailingContent(std::optional<BXButtonIcon> icon);
    bool isDisabled() const { return m_isDisabled; }
    void setIsDisabled(bool disabled);
    bool isLoading() const { return m_isLoading; }
    void setIsLoading(bool loading);
    bool shouldFillFullWidth() const { return m_shouldFillFullWidth; }
    void setShouldFillFullWidth(bool fill);
    // An empty URL means none: the button form.
    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    // Opens the link form's URL; the platform's opener (QDesktopServices) by default.
    void setUrlOpener(std::function<void(const QUrl &)> opener);

    // True from the start of a press until a long press is recognised; a quick click leaves it
    // true until the next recognised long press.
    bool isLongPressing() const { return m_isLongPressing; }

    BXButtonStyle buttonStyle() const;
    // Where the content sits inside the widget (empty rect when the icon is absent).
    QRectF leadingIconRect() const;
    QRectF trailingIconRect() const;
    QRectF titleRect() const;
    // The opacity the button is drawn with right now (press dimming; the link form never dims).
    qreal currentOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    enum class IconPart { None, Leading, Trailing };
    struct Geometry {
        QRectF leading;
        QRectF title;
        QRectF trailing;
        QRectF spinner;
    };

    bool isLink() const { return !m_url.isEmpty(); }
    QFont titleFont() const;
    QSizeF contentSize() const;
    Geometry contentLayout() const;
    IconPart iconAt(const QPointF &pos) const;
    void runIcon(IconPart part);
    void onClicked();
    void cancelLongPress();
    void contentChanged();
    void updateSpinner();

    Scheduler &m_scheduler;
    BXButtonContent m_text;
    BXButtonType m_buttonType;
    BXTextStyle m_textStyle = BXTextStyle::BodyM;
    BXTextWeight m_textWeight = BXTextWeight::Medium;
    std::optional<BXButtonIcon> m_leading;
    std::optional<BXButtonIcon> m_trailing;
    bool m_isDisabled = false;
    bool m_isLoading = false;
    bool m_shouldFillFullWidth = false;
    QUrl m_url;
    std::function<void(const QUrl &)> m_urlOpener;

    bool m_isLongPressing = false;
    Scheduler::TimerId m_longPressTimer = 0;
    QPointF m_pressOrigin;
    bool m_longPressActionRan = false;
    IconPart m_iconPress = IconPart::None;

    BXSpinner *m_spinner = new BXSpinner(this); // owned as a child
};

} // namespace brevilox
