// The GoogleTest entry of every test program: a QApplication (offscreen unless the desktop
// session provides a display) and a throwaway HOME and XDG folders for this process, so that no
// test reads or writes the user's real settings, keyring files or runtime sockets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

int main(int argc, char **argv)
{
    testing::InitGoogleMock(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS(); // listing needs no display
    }

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/brevilox-test-XXXXXX"));
    if (!home.isValid()) {
        return 2;
    }
    const QString root = home.path();
    const auto setPath = [&root](const char *name, const char *sub) {
        const QString path = root + QLatin1Char('/') + QLatin1String(sub);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, path.toUtf8());
    };
    setPath("HOME", "home");
    setPath("XDG_CONFIG_HOME", "config");
    setPath("XDG_DATA_HOME", "data");
    setPath("XDG_CACHE_HOME", "cache");
    if (qEnvironmentVariableIsEmpty("BREVILOX_KEEP_RUNTIME_DIR")) {
        setPath("XDG_RUNTIME_DIR", "runtime");
    }

    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        // Offscreen tests run beside the desktop ones, in the same session: what those register on
        // the session bus (a tray host, a keyring) must not reach them. They get no bus at all.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/brevilox-offscreen-tests");
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brevilox-tests"));
    return RUN_ALL_TESTS();
}
