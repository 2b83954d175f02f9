#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace brevilox::test {

// A notification daemon of our own for desktop tests: it owns "org.freedesktop.Notifications" on
// a connection of its own to the session bus and records every notification it is asked to show
// (the tray's messages go there when the icon is a StatusNotifier item). Its calls are answered on
// this thread: wait with the event loop running.
class NotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification {
        QString application;
        QString icon;
        QString summary;
        QString body;
    };

    NotificationServer();
    ~NotificationServer() override;

    // Takes the name. False when it is taken or there is no bus.
    bool start();
    QList<Notification> notifications() const { return m_notifications; }

public slots:
    uint Notify(const QString &application, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

private:
    QString m_connectionName;
    QList<Notification> m_notifications;
    bool m_started = false;
};

} // namespace brevilox::test
