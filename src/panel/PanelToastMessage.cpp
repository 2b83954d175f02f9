/*
 * Holds the toast text and clears it after kDuration through the scheduler; the m_showing counter
 * makes sure only the timer started by the latest write clears it.
 */
#include "panel/PanelToastMessage.h"

#include <QPointer>

namespace brevilox {

PanelToastMessage::PanelToastMessage(Scheduler &scheduler, QObject *parent) : QObject(parent), m_scheduler(scheduler) {}

void PanelToastMessage::setMessage(const std::optional<QString> &message)
{
    // Bumped before the equality check, so writing the same text again still voids the earlier
    // timer.
    ++m_showing;
    if (m_message == message) {
        return;
    }
    m_message = message;
    emit messageChanged();
}

void PanelToastMessage::show(const QString &message)
{
    setMessage(message);
    const quint64 showing = m_showing;
    QPointer<PanelToastMessage> self(this);
    m_scheduler.singleShot(kDuration, [self, showing] {
        if (self && self->m_showing == showing) {
            self->setMessage(std::nullopt);
        }
    });
}

} // namespace brevilox
