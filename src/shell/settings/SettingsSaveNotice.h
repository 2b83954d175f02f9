#pragma once

#include "base/SettingsStore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace brevilox {

// Whether the user's settings outlive this run, as the user is told it: the first of the stores
// that cannot keep its changes says why, in the language in force. The tray tells it once per run
// (raised()); the settings window shows it while it holds (changed()).
class SettingsSaveNotice final : public QObject {
    Q_OBJECT
public:
    // `stores` outlive the notice; one given twice counts once. A store that already cannot keep
    // its changes is announced on the event loop's next turn, once its listeners are connected.
    explicit SettingsSaveNotice(const QList<SettingsStore *> &stores, QObject *parent = nullptr);

    std::optional<SettingsStore::Failure> failure() const;
    // What the user reads; empty while the settings are kept.
    QString text() const;
    static QString textFor(const SettingsStore::Failure &failure);

signals:
    // failure() changed.
    void changed();
    // The settings are not kept, for the first time in this run; never emitted again.
    void raised();

private:
    void update();

    QList<QPointer<SettingsStore>> m_stores;
    std::optional<SettingsStore::Failure> m_announced;
    bool m_raised = false;
};

} // namespace brevilox
