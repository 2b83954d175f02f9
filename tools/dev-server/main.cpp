// brevilox-dev-server: the backend, the identity platform and both sign-in providers, stood in
// for on 127.0.0.1, for tests and for running the app on a developer's machine.
#include "DevServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brevilox-dev-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in backend and sign-in services for Brevilox, on 127.0.0.1."));
    parser.addHelpOption();
    // The default "0" asks the system for any free port.
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption configOption(QStringLiteral("write-config"),
                                          QStringLiteral("Write an app configuration pointing at this server to <file>."),
                                          QStringLiteral("file"));
    const QCommandLineOption lifetimeOption(QStringLiteral("token-lifetime"),
                                            QStringLiteral("Lifetime of identity ID tokens in seconds (default 3600)."),
                                            QStringLiteral("seconds"), QStringLiteral("3600"));
    const QCommandLineOption badSessionOption(
        QStringLiteral("bad-session-answer"),
        QStringLiteral("Answer /initializeUserSession with a body that is no session (to try a failed sign-in)."));
    parser.addOptions({portOption, configOption, lifetimeOption, badSessionOption});
    // process handles --help and stops on unknown options, before any value below is read.
    parser.process(app);

    QTextStream err(stderr);
    bool portOk = false;
    // toUInt accepts any 32-bit value, so the 65535 check below keeps the cast to quint16 from
    // truncating; 70000 would otherwise become 4464.
    const uint port = parser.value(portOption).toUInt(&portOk);
    bool lifetimeOk = false;
    const int lifetime = parser.value(lifetimeOption).toInt(&lifetimeOk);
    // Exit code 2 marks bad arguments, apart from 1 for a failure to listen or to write the
    // config.
    if (!portOk || port > 65535 || !lifetimeOk || lifetime <= 0) {
        err << "brevilox-dev-server: invalid --port or --token-lifetime" << Qt::endl;
        return 2;
    }

    // Both settings are given before listen, so no request can arrive before they apply.
    brevilox::dev::DevServer server;
    server.setTokenLifetime(lifetime);
    server.setBadSessionAnswer(parser.isSet(badSessionOption));
    if (!server.listen(static_cast<quint16>(port))) {
        err << "brevilox-dev-server: cannot listen on 127.0.0.1:" << port << Qt::endl;
        return 1;
    }
    // The config is written only after listen succeeded, so the file exists only once the server
    // is reachable.
    if (parser.isSet(configOption)) {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a reader
        // never sees a half-written config.
        QSaveFile file(parser.value(configOption));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(QJsonDocument(server.appConfig()).toJson(QJsonDocument::Indented)) < 0 || !file.commit()) {
            err << "brevilox-dev-server: cannot write " << parser.value(configOption) << Qt::endl;
            return 1;
        }
    }
    // The ready line goes out only after listening and any config write, so a launcher waiting for
    // it can connect and read the file at once.
    QTextStream(stdout) << "brevilox-dev-server ready on " << server.baseUrl() << Qt::endl;
    // The event loop serves connections until the process is stopped.
    return app.exec();
}
