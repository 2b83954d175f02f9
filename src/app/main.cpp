// The application entry: reads the one launch argument, makes sure only one instance runs (a
// second launch hands its request to the first and ends), registers a build-tree program with the
// user's desktop, and builds and starts the application.
#include "app/Application.h"
#include "app/QuitSignals.h"
#include "base/LogCategories.h"
#include "base/TimerScheduler.h"
#include "platform/linux/DesktopRegistration.h"
#include "platform/linux/RuntimeFolder.h"
#include "shell/lifecycle/LaunchRequest.h"
#include "shell/lifecycle/SingleInstance.h"

#include <QApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <sys/resource.h>

using namespace brevilox;

namespace {

// A program started from its build tree has no package to register it with the desktop.
bool runsFromBuildTree()
{
#ifdef BREVILOX_BUILD_TREE_PROGRAM
    const QString built = QFileInfo(QStringLiteral(BREVILOX_BUILD_TREE_PROGRAM)).canonicalFilePath();
    return !built.isEmpty() && QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath() == built;
#else
    return false;
#endif
}

// Every connection, pipe and watch holds a descriptor; a flood of connections from other local
// programs must not find the process at the usual soft limit of 1024 long before the hard one.
void raiseOpenFileLimit()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) {
        return;
    }
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        qCWarning(lcShell) << "the open-file limit stays at its soft value";
    }
}

} // namespace

int main(int argc, char **argv)
{
    // A logout or `kill` quits like the menu's Quit, from the first instant: a signal that comes
    // while the instance is being claimed or the application built waits for the event loop
    // instead of killing the process half-way.
    QuitSignals::install();
    raiseOpenFileLimit();

    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const LaunchRequest request = LaunchRequest::parse(arguments);
    if (request.kind() == LaunchRequest::Kind::Invalid) {
        qCCritical(lcShell).noquote() << "usage: brevilox [brevilox-auth:address]:" << request.error();
        return 2;
    }
    if (request.droppedArgument()) {
        qCWarning(lcShell) << "ignored an argument that is not a sign-in callback address";
    }

    // Everything the program does goes through X11 (XWayland included).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            qCCritical(lcShell) << "Brevilox needs an X11 desktop session, and DISPLAY is not set";
            return 1;
        }
    }

    // Qt sees none of the command line: the argument is ours alone, so an address can never turn
    // into one of Qt's options (configure Qt through its environment variables instead).
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("brevilox"));
    QApplication::setOrganizationName(QStringLiteral("Brevilox"));
    // No display name: Qt appends a set one to every window title that does not end with it
    // ("Brevilox Settings — Brevilox"); each window's title already names the program.
    QApplication::setDesktopFileName(QStringLiteral("brevilox"));
    QApplication::setQuitOnLastWindowClosed(false);

    QuitSignals quitSignals;
    TimerScheduler scheduler;
    SingleInstance instance(scheduler, RuntimeFolder::instanceDirectory());
    const SingleInstanceMessage message = request.kind() == LaunchRequest::Kind::Callback
        ? SingleInstanceMessage::callback(request.url())
        : SingleInstanceMessage::reopen();
    switch (instance.claim(message)) {
    case SingleInstance::Role::Secondary:
        qCInfo(lcShell) << "handed over to the running instance";
        return 0;
    case SingleInstance::Role::Failed:
        qCCritical(lcShell).noquote() << "Brevilox cannot start:" << instance.errorString();
        return 1;
    case SingleInstance::Role::Primary:
        break;
    }

    Application application;
    QObject::connect(&instance, &SingleInstance::reopenRequested, &application, [&application] {
        qCInfo(lcShell) << "reopen received from a second launch";
        application.reopen();
    });
    QObject::connect(&instance, &SingleInstance::urlReceived, &application, [&application](const QUrl &url) {
        if (!LaunchRequest::isSignInCallback(url)) {
            return;
        }
        qCInfo(lcShell) << "url received from a second launch"; // never the address: it carries tokens
        application.openUrl(url);
    });

    // BREVILOX_NO_STARTUP set (any value, empty too) runs the application without its start-up: a
    // test host drives it itself.
    if (!qEnvironmentVariableIsSet("BREVILOX_NO_STARTUP")) {
        application.start();
    }
    if (runsFromBuildTree()) {
        // On the event loop's first turn: after the tray icon is up, and long before any sign-in
        // can need the callback handler it registers.
        QMetaObject::invokeMethod(
            &application,
            [] {
                DesktopRegistration::registerWithUserDesktop(
                    QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
            },
            Qt::QueuedConnection);
    }
    if (request.kind() == LaunchRequest::Kind::Callback) {
        // The first launch itself came with an address: it follows start-up, like any other.
        QMetaObject::invokeMethod(
            &application, [&application, url = request.url()] { application.openUrl(url); }, Qt::QueuedConnection);
    }
    return QApplication::exec();
}
