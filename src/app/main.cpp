// Minimal entry until the single-instance entry lands: builds the application and starts it.
#include "app/Application.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication qtApp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("brevilox"));
    brevilox::Application app;
    if (!qEnvironmentVariableIsSet("XCTestConfigurationFilePath")) {
        app.start();
    }
    return QApplication::exec();
}
