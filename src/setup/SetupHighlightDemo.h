#pragma once

#include "base/Scheduler.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace brevilox {

// The second tutorial's picture: a text field whose message gets selected from left to right, after
// which the floating selection icon pops up on the field's corner; a loop of 4.2 s. Its frame timer
// runs on the Scheduler and only while the picture is visible; with a frozen time, or when the
// desktop asks for reduced motion, it shows one still frame (at 2.8 s: selection and icon complete).
class SetupHighlightDemo final : public QWidget {
    Q_OBJECT
public:
    struct LoopState {
        double selection = 0; // share of the message drawn selected
        double iconScale = 0; // the icon's scale; 0 hides it
    };
    static constexpr double kLoop = 4.2;
    static constexpr double kStillFrame = 2.8;
    static constexpr Scheduler::Duration kFrameInterval{16};

    // The pure timing of the loop at time t (seconds).
    static LoopState loopState(double t);

    SetupHighlightDemo(Scheduler &scheduler, std::optional<double> frozenAt, std::function<bool()> reducesMotion,
                       QWidget *parent = nullptr);
    ~SetupHighlightDemo() override;

    // The loop time the next frame is drawn at.
    double frameTime() const;
    bool isAnimating() const { return m_timer != 0; }

    QSize sizeHint() const override { return {320 + 2 * 16, 44 + 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateTimer();

    Scheduler &m_scheduler;
    std::optional<double> m_frozenAt;
    std::function<bool()> m_reducesMotion;
    Scheduler::TimerId m_timer = 0;
};

} // namespace brevilox
