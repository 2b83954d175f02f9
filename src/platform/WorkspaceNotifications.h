#pragma once

#include <QObject>

namespace brevilox {

// Desktop-wide changes that end whatever the user was selecting: another application became
// active, or the current virtual desktop changed. UI thread only.
class WorkspaceNotifications : public QObject {
    Q_OBJECT
public:
    explicit WorkspaceNotifications(QObject *parent = nullptr);
    ~WorkspaceNotifications() override;

signals:
    void applicationActivated();
    void activeSpaceChanged();
};

} // namespace brevilox
