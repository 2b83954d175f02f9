#include "app/QuitSignals.h"

#include "base/LogCategories.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>

#include <array>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace brevilox {

namespace {

// Written by the handler, read by the notifier; one pair for the process.
int g_sockets[2] = {-1, -1};
constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};

} // namespace

bool QuitSignals::install()
{
    if (g_sockets[0] >= 0) {
        return true;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_sockets) != 0) {
        g_sockets[0] = g_sockets[1] = -1;
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = &QuitSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
    return true;
}

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    if (QCoreApplication *application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    }
    if (!install()) {
        qCWarning(lcShell) << "quit signals stay with their default behaviour: no socket pair";
        return;
    }
    // A byte written before this point (a signal during start) is read as soon as the loop runs.
    m_notifier = new QSocketNotifier(g_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::onSignal);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier) {
        return;
    }
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
    ::close(g_sockets[0]);
    ::close(g_sockets[1]);
    g_sockets[0] = g_sockets[1] = -1;
}

void QuitSignals::handle(int signal)
{
    // Only async-signal-safe calls here.
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_sockets[0], &byte, 1);
}

void QuitSignals::onSignal()
{
    char byte = 0;
    while (::read(g_sockets[1], &byte, 1) == 1) {
    }
    qCInfo(lcShell) << "quitting on a signal";
    QCoreApplication::exit(0);
}

bool QuitSignals::eventFilter(QObject *watched, QEvent *event)
{
    // The application's quit request, before Qt asks its windows whether they agree.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        qCInfo(lcShell) << "quitting";
        QCoreApplication::exit(0);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace brevilox
