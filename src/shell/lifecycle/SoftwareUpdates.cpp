/*
 * Runs update checks and announces their results through a Presenter. start() schedules a first
 * check shortly after start-up plus a daily one, and checkForUpdates() starts one on demand. Every
 * path ends in run(), which awaits the checker and hands the outcome to present(). m_checking
 * keeps at most one check running, m_userWaiting turns a running check's result into a dialog, and
 * m_announcedVersion keeps scheduled checks from announcing the same version twice.
 */
#include "shell/lifecycle/SoftwareUpdates.h"

#include "core/i18n/Localization.h"
#include "base/LogCategories.h"

#include "platform/Workspace.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>

namespace brevilox {

SoftwareUpdates::Presenter SoftwareUpdates::desktopPresenter(Workspace &workspace,
                                                             std::function<QSystemTrayIcon *()> trayIcon)
{
    Presenter presenter;
    presenter.activate = [] {};
    // The box and its button capture `workspace` by reference, so the Workspace must outlive every
    // open box.
    presenter.showDialog = [&workspace](const QString &title, const QString &text, const std::optional<QUrl> &page) {
        // Not modal and not exec(): the event loop stays the application's own.
        auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok);
        // Nothing else owns the box, so closing it is what frees it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        // OK is also what Esc and the window's close button do: a box with a second button and no
        // escape button refuses to close at all.
        box->setEscapeButton(QMessageBox::Ok);
        // Only an https page gets a button, matched in any case. Any other scheme, or no page,
        // shows the text alone.
        if (page && page->scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0) {
            QPushButton *notes = box->addButton(localized(QStringLiteral("update.releaseNotes")),
                                                QMessageBox::ActionRole);
            // The connection is owned by the box and goes with it. The address is copied, so it
            // does not depend on the caller's optional.
            QObject::connect(notes, &QPushButton::clicked, box, [&workspace, url = *page] { workspace.openUrl(url); });
        }
        box->show();
        box->raise();
        box->activateWindow();
    };
    // The tray icon is asked for at each message, so an icon created after this presenter is still
    // found. An empty function or a null icon only logs.
    presenter.showTrayMessage = [trayIcon = std::move(trayIcon)](const QString &title, const QString &text) {
        if (QSystemTrayIcon *icon = trayIcon ? trayIcon() : nullptr) {
            icon->showMessage(title, text, QSystemTrayIcon::Information);
        } else {
            qCInfo(lcShell) << "A newer version is available; no tray icon to say so";
        }
    };
    return presenter;
}

SoftwareUpdates::SoftwareUpdates(UpdateChecker &checker, Scheduler &scheduler, QString currentVersion,
                                 Presenter presenter, QObject *parent)
    : QObject(parent),
      m_checker(checker),
      m_scheduler(scheduler),
      m_currentVersion(std::move(currentVersion)),
      m_presenter(std::move(presenter))
{
}

SoftwareUpdates::~SoftwareUpdates()
{
    // Both timers call back into this object, so they must not outlive it.
    m_scheduler.cancel(m_firstTimer);
    m_scheduler.cancel(m_dailyTimer);
}

void SoftwareUpdates::start()
{
    // Guards against a second start(). The daily timer's id stays set, so this still holds after
    // the first check has fired.
    if (m_firstTimer != 0 || m_dailyTimer != 0) {
        return;
    }
    m_firstTimer = m_scheduler.singleShot(kFirstCheckDelay, [this] {
        // The id is cleared when the one-shot fires, so only a first check still pending keeps an
        // id.
        m_firstTimer = 0;
        scheduledCheck();
    });
    m_dailyTimer = m_scheduler.repeating(kCheckInterval, [this] { scheduledCheck(); });
}

void SoftwareUpdates::checkForUpdates()
{
    // Set even while a check runs: run() reads the flag when that check ends and shows its result
    // in a dialog.
    m_userWaiting = true;
    if (!m_checking) {
        run();
    }
}

void SoftwareUpdates::scheduledCheck()
{
    if (!m_checking) {
        run();
    }
}

QCoro::Task<> SoftwareUpdates::run()
{
    m_checking = true;
    // The object may be destroyed while the check is awaited. The guard tells run() so after it
    // resumes.
    QPointer<SoftwareUpdates> self(this);
    UpdateChecker::Outcome outcome;
    try {
        // If check() throws, the outcome stays default-constructed and is presented as it is.
        outcome = co_await m_checker.check();
    } catch (const std::exception &error) {
        qCWarning(lcShell) << "Update check failed:" << error.what();
    }
    if (!self) {
        // The object is gone: no member may be touched.
        co_return;
    }
    m_checking = false;
    // Read and cleared before presenting, so the next scheduled check is quiet again.
    const bool userInitiated = m_userWaiting;
    m_userWaiting = false;
    present(outcome, userInitiated);
}

void SoftwareUpdates::present(const UpdateChecker::Outcome &outcome, bool userInitiated)
{
    using Kind = UpdateChecker::Outcome::Kind;
    if (!userInitiated) {
        // With "2.5" announced, a later check that finds "2.5" again stays silent, while one that
        // finds "2.6" shows a new tray message.
        if (outcome.kind == Kind::UpdateAvailable && outcome.version != m_announcedVersion) {
            m_announcedVersion = outcome.version;
            m_presenter.showTrayMessage(localized(QStringLiteral("update.available.title")),
                                        localizedFormat(QStringLiteral("update.available.text"), outcome.version,
                                                        m_currentVersion));
        }
        return;
    }
    // Only a user-initiated result brings the application to the front.
    m_presenter.activate();
    switch (outcome.kind) {
    case Kind::UpdateAvailable:
        // Recorded here too, so a scheduled check does not repeat in the tray a version the user
        // already saw in a dialog.
        m_announcedVersion = outcome.version;
        m_presenter.showDialog(localized(QStringLiteral("update.available.title")),
                               localizedFormat(QStringLiteral("update.available.text"), outcome.version,
                                               m_currentVersion),
                               outcome.page.isValid() ? std::optional<QUrl>(outcome.page) : std::nullopt);
        break;
    case Kind::UpToDate:
        m_presenter.showDialog(localized(QStringLiteral("update.upToDate.title")),
                               localizedFormat(QStringLiteral("update.upToDate.text"), m_currentVersion), std::nullopt);
        break;
    case Kind::Failed:
        m_presenter.showDialog(localized(QStringLiteral("update.failed.title")),
                               localized(QStringLiteral("update.failed.text")), std::nullopt);
        break;
    }
}

} // namespace brevilox
