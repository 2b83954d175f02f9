/*
 * Runs each callback on a QTimer owned by this object and keyed by an id from a counter that
 * starts at 1. The hash of live timers is the only state that singleShot, repeating and cancel
 * share, and the destructor deletes whatever timers are still in it.
 */
#include "base/TimerScheduler.h"

namespace brevilox {

TimerScheduler::TimerScheduler(QObject *parent) : QObject(parent) { m_clock.start(); }

TimerScheduler::~TimerScheduler() { qDeleteAll(m_timers); }

Scheduler::Duration TimerScheduler::now() const { return Duration(m_clock.elapsed()); }

Scheduler::TimerId TimerScheduler::singleShot(Duration delay, std::function<void()> callback)
{
    return start(delay, false, std::move(callback));
}

Scheduler::TimerId TimerScheduler::repeating(Duration interval, std::function<void()> callback)
{
    return start(interval, true, std::move(callback));
}

void TimerScheduler::cancel(TimerId id)
{
    // take removes the entry first, so cancelling an unknown or already fired id does nothing.
    // deleteLater is used because cancel may run inside that timer's own timeout.
    if (QTimer *timer = m_timers.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}

Scheduler::TimerId TimerScheduler::start(Duration delay, bool repeat, std::function<void()> callback)
{
    const TimerId id = m_nextId++;
    auto *timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeat);
    // A negative delay becomes 0, so the timer fires at the next pass of the event loop.
    timer->setInterval(std::max<qint64>(0, delay.count()));
    connect(timer, &QTimer::timeout, this, [this, id, repeat, callback = std::move(callback)] {
        if (!repeat) {
            cancel(id); // forget it before the callback, which may start new timers
        }
        callback();
    });
    m_timers.insert(id, timer);
    timer->start();
    return id;
}

} // namespace brevilox
