#pragma once

#include "base/Scheduler.h"
#include "platform/UpdateChecker.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QSystemTrayIcon;

namespace brevilox {

class Workspace;


// The update checker and notifier. The package manager owns the installed files, so a found
// update is only announced: in a dialog, with the application brought to the front, when the user
// asked; as a tray message, without taking the focus, when a scheduled check found it. Only a
// strictly newer version is announced. Exists only when the checker is configured.
class SoftwareUpdates final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes kFirstCheckDelay{2};
    static constexpr std::chrono::hours kCheckInterval{24};

    struct Presenter {
        std::function<void()> activate;
        // A title, a text and the address of the release notes, if any.
        std::function<void(const QString &, const QString &, const std::optional<QUrl> &)> showDialog;
        std::function<void(const QString &, const QString &)> showTrayMessage;
    };

    // The desktop's way: a non-modal message box (raised and activated) with a button to the
    // release notes when the feed names an https page, and the tray icon's balloon message when the
    // tray has an icon (`trayIcon` may answer nothing).
    static Presenter desktopPresenter(Workspace &workspace, std::function<QSystemTrayIcon *()> trayIcon);

    SoftwareUpdates(UpdateChecker &checker, Scheduler &scheduler, QString currentVersion, Presenter presenter,
                    QObject *parent = nullptr);
    ~SoftwareUpdates() override;

    // Starts the scheduled checks: the first shortly after start-up, then once a day.
    void start();
    // The menu's "Check for updates": the result is shown in a dialog whatever it is. While a check
    // runs already, its result is shown that way.
    void checkForUpdates();
    // One scheduled check: a tray message only when it finds a newer version not announced yet.
    void scheduledCheck();
    bool isChecking() const { return m_checking; }

private:
    QCoro::Task<> run();
    void present(const UpdateChecker::Outcome &outcome, bool userInitiated);

    UpdateChecker &m_checker;
    Scheduler &m_scheduler;
    QString m_currentVersion;
    Presenter m_presenter;
    Scheduler::TimerId m_firstTimer = 0;
    Scheduler::TimerId m_dailyTimer = 0;
    bool m_checking = false;
    bool m_userWaiting = false;
    QString m_announcedVersion;
};

} // namespace brevilox
