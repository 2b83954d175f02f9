#pragma once

#include "base/Scheduler.h"
#include "design/BXColor.h"

#include <QEasingCurve>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace brevilox {

// A short message laid over a host widget. The caller shows it with setShowing(true) and hides it
// with setShowing(false); a toast with a duration also hides itself after it, and one that takes
// clicks hides when clicked. Every change of `isShowing` is reported through isShowingChanged (the
// caller's flag follows it). While it fades out, the last message stays drawn.
//
// Each showing (false -> true) starts one dismissal timer that nothing cancels: a toast shown again
// within the duration of an earlier showing is hidden when the earlier timer runs.
//
// The configuration gives its look and place: standardConfig() is the settings' toast; the panel
// has a capsule of its own at its bottom edge.
class BXToast : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool isShowing READ isShowing WRITE setShowing NOTIFY isShowingChanged)
public:
    enum class Transition {
        Identity, // appears and goes at once
        Opacity,  // fades in and out with the configured animation
    };
    struct Animation {
        std::chrono::milliseconds duration{0};
        QEasingCurve curve = QEasingCurve::Linear;
    };
    enum class Shape {
        RoundedRect, // corners of kCornerRadius
        Capsule,     // fully round ends
    };
    enum class Placement {
        Centred, // the toast and its Bottom margin form one box Centred in the host
        Bottom,  // Centred across, the Bottom margin above the host's Bottom edge
    };
    struct Config {
        BXColor textColor;
        QString leadingIcon; // an image name of ours; empty = none
        QFont font;          // its weight is set to medium
        BXColor backgroundColor;
        std::optional<double> duration; // seconds until the toast hides itself; absent: until told
        Transition transition;
        Animation animation;
        Shape shape = Shape::RoundedRect;
        qreal opacity = kOpacity;            // of the whole toast once fully shown
        qreal horizontalPadding = kInset;    // around the icon and the text
        qreal verticalPadding = kInset;
        qreal iconGap = kIconGap;            // before the text, with or without an icon
        Qt::Alignment textAlignment = Qt::AlignLeft | Qt::AlignVCenter; // lines wrap at words
        Placement placement = Placement::Centred;
        qreal bottomMargin = kBottomMargin;
        bool dismissOnClick = true;          // otherwise clicks go to what lies beneath
    };

    static constexpr qreal kInset = 16.0;
    static constexpr qreal kHorizontalMargin = 16.0; // the toast keeps this far from the host's sides
    static constexpr qreal kBottomMargin = 18.0;
    static constexpr qreal kIconSize = 24.0;
    static constexpr qreal kIconGap = 4.0;
    static constexpr qreal kCornerRadius = 8.0;
    static constexpr qreal kOpacity = 0.8;

    // The toast lays itself over `host` (as its child) and follows its size.
    BXToast(QWidget *host, Scheduler &scheduler, Config config, QString message = {});
    ~BXToast() override;

    // The settings' toast: white medium 16 px text, no icon, the toast background, 2 s,
    // fading over 0.3 s.
    static Config standardConfig();

    bool isShowing() const { return m_isShowing; }
    void setShowing(bool showing);
    QString message() const { return m_message; }
    void setMessage(const QString &message);
    const Config &config() const { return m_config; }

    // Where the message text and the icon sit inside the toast.
    QRectF textRect() const;
    QRectF iconRect() const;
    // The current fade (1 = fully shown).
    qreal presence() const { return m_presence; }

    QSize sizeHint() const override;

signals:
    void isShowingChanged(bool isShowing);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFont textFont() const;
    int textFlags() const;
    qreal iconWidth() const;
    qreal availableWidth() const;
    QSizeF toastSize() const;
    void place();
    void animateTo(qreal presence);

    QPointer<QWidget> m_host;
    Scheduler &m_scheduler;
    Config m_config;
    QString m_message;
    bool m_isShowing = false;
    qreal m_presence = 0.0;
    QVariantAnimation *m_fade = nullptr;
    std::vector<Scheduler::TimerId> m_timers;
};

} // namespace brevilox
