// The application entry: reads the one launch argument, makes sure only one instance runs (a
// second launch hands its request to the first and ends), registers a build-tree program with the
// user's desktop, and builds and starts the application.
#include "app/Application.h"
#include "app/QuitSignals.h"
#include "base/LogCategories.h"
#include "base/TimerScheduler.h"
#include "shell/lifecycle/DesktopRegistration.h"
#include "shell/lifecycle/LaunchRequest.h"
#include "shell/lifecycle/SingleInstance.h"

#include <QApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>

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

void registerWithDesktop()
{
    QString error;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (!DesktopRegistration::writeDesktopEntry(
            program, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), &error)) {
        qCWarning(lcShell).noquote() << "not registered with the desktop:" << error;
        return;
    }
    const QString mimeApps =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
    if (DesktopRegistration::registerSchemeHandler(mimeApps, &error) == DesktopRegistration::Handler::Failed) {
        qCWarning(lcShell).noquote() << "not registered for sign-in callbacks:" << error;
    }
}

} // namespace

int main(int argc, char **argv)
{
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

    TimerScheduler scheduler;
    SingleInstance instance(scheduler, SingleInstance::defaultDirectory());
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

    if (runsFromBuildTree()) {
        registerWithDesktop();
    }

    // A logout or `kill` quits like the menu's Quit: the settings' last save still runs.
    QuitSignals quitSignals;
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

    // A test host runs the application without its start-up, whatever the variable's value.
    if (!qEnvironmentVariableIsSet("XCTestConfigurationFilePath")) {
        application.start();
    }
    if (request.kind() == LaunchRequest::Kind::Callback) {
        // The first launch itself came with an address: it follows start-up, like any other.
        QMetaObject::invokeMethod(
            &application, [&application, url = request.url()] { application.openUrl(url); }, Qt::QueuedConnection);
    }
    return QApplication::exec();
}
