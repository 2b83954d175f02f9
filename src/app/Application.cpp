#include "app/Application.h"

#include "core/LogCategories.h"

namespace brevilox {

Application::Application(QObject *parent) : QObject(parent)
{
}

void Application::start()
{
    qCInfo(lcShell) << "start-up";
}

void Application::reopen()
{
    qCInfo(lcShell) << "reopen";
}

void Application::openUrl(const QUrl &url)
{
    Q_UNUSED(url)
    qCInfo(lcShell) << "sign-in callback handed to the application";
}

} // namespace brevilox
