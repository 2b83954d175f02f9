#pragma once

#include <QDBusPendingCall>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace brevilox {

// The session's accessibility switch: org.a11y.Status.IsEnabled on org.a11y.Bus. Qt applications
// expose nothing until it is on. It is asked for at construction, and the answer is taken when the
// first question comes (waiting for it then only if it is not in yet: the start goes on meanwhile);
// from then on it is kept current from the bus's PropertiesChanged signal (the bus launcher sends
// it for every switch), and while it is off a question also re-reads it in the background. Past the
// first question answering never waits on another process, and a capture, which asks while it is
// on, sends nothing. UI thread only.
class AtspiBusStatus final : public QObject {
    Q_OBJECT
public:
    explicit AtspiBusStatus(QObject *parent = nullptr);

    // The last known value; while off, starts a re-read in the background (one at a time).
    bool isEnabled() const;
    // Switches accessibility on for the session; running Qt applications then register themselves.
    // Does not wait: the new value arrives through a re-read once the bus answered.
    void enable();

private slots:
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void refresh() const;
    void takeFirstAnswer() const;

    mutable bool m_enabled = false;
    mutable bool m_refreshing = false;
    // The read asked for at construction, until the first question takes its answer.
    mutable std::optional<QDBusPendingCall> m_firstRead;
};

} // namespace brevilox
