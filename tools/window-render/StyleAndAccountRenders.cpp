// The Style and Account panes of the settings window: signed out, the editor, a sheet, a save
// under way, the toast after it, and the account details.
#include "WindowRenders.h"

#include "core/analytics/AnalyticsManager.h"
#include "core/auth/AuthService.h"
#include "core/backend/DeviceManager.h"
#include "core/auth/KeychainManager.h"
#include "core/i18n/LanguageManager.h"
#include "core/style/StyleService.h"
#include "base/TimerScheduler.h"
#include "core/store/UserDefaultsManager.h"
#include "core/auth/UserProfileManager.h"
#include "fakes/FakeAnalyticsClient.h"
#include "fakes/FakeIdentityClient.h"
#include "fakes/FakeSecretStore.h"
#include "fakes/FakeSystemInfo.h"
#include "shell/settings/AccountPane.h"
#include "shell/settings/SettingsWindowController.h"
#include "shell/style/StyleEditor.h"
#include "shell/style/StyleModel.h"
#include "shell/style/StylePane.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

namespace brevilox::render {

namespace {

using Category = StyleModel::Category;

// Spins the event loop for `ms` milliseconds of wall-clock time, spending at most about 10 ms per
// pass. This lets real timers and socket traffic make progress; settle(1000), for example, gives a
// save a full second to finish.
void settle(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// A stand-in backend on 127.0.0.1: answers every request with 200 "{}", or never when holding.
class StandInBackend final : public QObject {
public:
    // Listens on the loopback address on a port the system picks. When `holding` is set,
    // connections are accepted and left open without an answer, so any request to this backend
    // stays pending.
    explicit StandInBackend(bool holding)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this, holding] {
            // Drains every pending connection each time the signal fires. Sockets that are never
            // answered stay children of the server and go away with it.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                if (holding) {
                    continue;
                }
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // The reply is sent once the header terminator shows up in the data just read.
                    // It is a 200 whose two-byte body "{}" matches its Content-Length, and the
                    // connection is closed afterwards.
                    if (socket->readAll().contains("\r\n\r\n")) {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                                      "Connection: close\r\n\r\n{}");
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    // Built from the port that listen actually chose.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

// The services under the panes, over fakes and a throwaway store.
struct Services {
    explicit Services(bool signedIn, bool holdingBackend = false) : backend(holdingBackend)
    {
        if (signedIn) {
            // Signed in: the identity user with their backend session.
            identity.user = IdentityClient::User{"uid-1", QStringLiteral("ada@example.com"), QStringLiteral("Ada")};
            defaults.setLoggedIn(true);
        }
        config.backendBaseURL = backend.url();
        StylePreferences stored;
        // The stored tone list includes Pirate with a description, which is the option the edit
        // sheet opens on later.
        stored.tone = QList<ModifierOption>{{QStringLiteral("Friendly"), std::nullopt},
                                            {QStringLiteral("Pirate"), QStringLiteral("Talks like a pirate")},
                                            {QStringLiteral("Professional"), std::nullopt}};
        stored.recipient = QList<ModifierOption>{{QStringLiteral("Manager"), std::nullopt},
                                                 {QStringLiteral("Team"), std::nullopt}};
        defaults.setStylePreferences(stored);
        style = std::make_unique<StyleService>(defaults, identity, config, device, scheduler);
        // AuthService takes the StyleService, so `style` is built first. Being declared after it,
        // `auth` is also destroyed first.
        auth = std::make_unique<AuthService>(identity, defaults, keychain, *style, profiles, device, analytics, config,
                                             scheduler);
    }

    // Declaration order is construction order: `dir` comes before the settings file inside it, and
    // the settings before everything that reads it. `backend` comes first, so it is destroyed
    // last.
    StandInBackend backend;
    QTemporaryDir dir;
    SettingsStore settings{dir.path() + QStringLiteral("/group.json")};
    UserDefaultsManager defaults{settings};
    UserProfileManager profiles{settings};
    test::FakeIdentityClient identity;
    test::FakeSecretStore secrets;
    KeychainManager keychain{secrets, settings};
    test::FakeSystemInfo system;
    AppConfig config = AppConfig::defaults();
    DeviceManager device{settings, system, config};
    test::FakeAnalyticsClient analyticsClient;
    AnalyticsManager analytics{analyticsClient, config};
    TimerScheduler scheduler;
    std::unique_ptr<StyleService> style;
    std::unique_ptr<AuthService> auth;
};

// The Style pane inside the settings window's frame, shown.
struct ShownStylePane {
    // `pane` is the widget handed to inSettingsWindow, and it is used only while `frame` is alive.
    StylePane *pane = nullptr;
    std::unique_ptr<QWidget> frame;
};

ShownStylePane stylePane(Services &services)
{
    ShownStylePane shown;
    shown.pane = new StylePane(StylePane::Dependencies{*services.auth, *services.style, services.scheduler, [] {}});
    shown.frame = inSettingsWindow(shown.pane, QSize(620, 660));
    shown.frame->show();
    // Gives the shown window 50 ms of event processing before it is shot.
    settle(50);
    return shown;
}

const bool registered = add(QStringLiteral("settings"), [](const Shoot &shoot) {
    bool ok = true;
    {
        // Here `ok &= shoot(...)` always calls shoot, so a failed shot does not skip the ones
        // after it.
        Services services(false);
        // The temporary ShownStylePane lives until the end of this statement, so the frame is
        // still alive while it is shot.
        ok &= shoot(*stylePane(services).frame, QStringLiteral("style-signed-out"));
    }
    {
        Services services(true);
        const ShownStylePane shown = stylePane(services);
        StyleModel &model = shown.pane->editor()->model();
        model.toggleOption(QStringLiteral("Casual"), Category::Tone);
        model.toggleOption(QStringLiteral("Bullet points"), Category::Format);
        // The toggles get 150 ms to show on screen before the shot.
        settle(150);
        ok &= shoot(*shown.frame, QStringLiteral("style-editing"));

        model.beginAddOption(Category::Format);
        settle(50);
        ok &= shoot(*shown.frame, QStringLiteral("style-add-sheet"));
        // Each sheet is closed before the next one opens, so only one sheet is on screen at a
        // time.
        model.setShowAddSheet(false);
        model.beginEditOption(QStringLiteral("Pirate"), Category::Tone);
        settle(50);
        ok &= shoot(*shown.frame, QStringLiteral("style-edit-sheet"));
        model.setShowEditSheet(false);

        // This save goes to the answering backend. The 1000 ms wait lets the reply arrive, so the
        // shot catches the toast that follows it.
        model.save(false);
        settle(1000);
        ok &= shoot(*shown.frame, QStringLiteral("style-toast"));
    }
    {
        // The second true makes the backend hold every request, so 100 ms after save the pane is
        // still in its saving state.
        Services services(true, true);
        const ShownStylePane shown = stylePane(services);
        shown.pane->editor()->model().toggleOption(QStringLiteral("Casual"), Category::Tone);
        shown.pane->editor()->model().save(false);
        settle(100);
        ok &= shoot(*shown.frame, QStringLiteral("style-saving"));
    }
    // One signed-out and one signed-in Account pane, each over fresh services and with empty
    // callbacks.
    for (const bool signedIn : {false, true}) {
        Services services(signedIn);
        const auto pane = inSettingsWindow(new AccountPane(AccountPane::Dependencies{*services.auth, services.profiles,
                                                                                     services.defaults, [] {}, [] {}, {}}),
                                           QSize(620, 420));
        ok &= shoot(*pane, signedIn ? QStringLiteral("account-signed-in") : QStringLiteral("account-signed-out"));
    }
    {
        // The two panes in the settings window, signed in.
        Services services(true);
        LanguageManager languages(services.defaults);
        // The factory builds only the Style and Account panes. Every other tab gets nullptr.
        SettingsWindowController controller(languages, [&services](SettingsTab tab) -> QWidget * {
            switch (tab) {
            case SettingsTab::Style:
                return new StylePane(StylePane::Dependencies{*services.auth, *services.style, services.scheduler, [] {}});
            case SettingsTab::Account:
                return new AccountPane(
                    AccountPane::Dependencies{*services.auth, services.profiles, services.defaults, [] {}, [] {}, {}});
            default:
                return nullptr;
            }
        });
        for (const auto &[tab, name] :
             {std::pair{SettingsTab::Style, "settings-style"}, std::pair{SettingsTab::Account, "settings-account"}}) {
            controller.show(tab);
            // Each tab gets 50 ms to lay out after it is shown, before the window is shot.
            settle(50);
            ok &= shoot(*controller.window(), QString::fromLatin1(name));
        }
    }
    return ok;
});

} // namespace

} // namespace brevilox::render
