#pragma once

#include "base/Scheduler.h"

#include <QObject>
#include <QString>

#include <optional>

namespace brevilox {

// The panel's transient message and its time on screen. Every write starts a new showing with its
// own serial number; a timer clears only the showing it was started for, so a newer message — even
// the same text again — always gets its full time.
class PanelToastMessage final : public QObject {
    Q_OBJECT
public:
    static constexpr Scheduler::Duration kDuration{1600};

    explicit PanelToastMessage(Scheduler &scheduler, QObject *parent = nullptr);

    std::optional<QString> message() const { return m_message; }
    // Sets (or takes away) the message with no timer; ends the running showing.
    void setMessage(const std::optional<QString> &message);
    // Shows `message` for kDuration, unless a newer write replaces it first.
    void show(const QString &message);

signals:
    void messageChanged();

private:
    Scheduler &m_scheduler;
    std::optional<QString> m_message;
    quint64 m_showing = 0; // bumped by every write
};

} // namespace brevilox
