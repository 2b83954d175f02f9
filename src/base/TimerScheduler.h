#pragma once

#include "base/Scheduler.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace brevilox {

// The app's scheduler: precise QTimers on the thread that created it. Precise, because coarse
// timers may fire up to 5 % early and several waits of the app have exact lengths.
class TimerScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit TimerScheduler(QObject *parent = nullptr);
    ~TimerScheduler() override;

    Duration now() const override;
    TimerId singleShot(Duration delay, std::function<void()> callback) override;
    TimerId repeating(Duration interval, std::function<void()> callback) override;
    void cancel(TimerId id) override;

private:
    TimerId start(Duration delay, bool repeat, std::function<void()> callback);

    QElapsedTimer m_clock;
    TimerId m_nextId = 1;
    QHash<TimerId, QTimer *> m_timers;
};

} // namespace brevilox
