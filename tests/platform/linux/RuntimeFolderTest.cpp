#include "platform/linux/RuntimeFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace brevilox;

// Without XDG_RUNTIME_DIR the instance never settles in a shared place ("/brevilox" as root, or
// /tmp): it takes the user's own runtime folder, or none.
TEST(RuntimeFolderTest, WithoutTheRuntimeVariableNoSharedPlaceIsUsed)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(RuntimeFolder::instanceDirectory(), runtime.path() + QStringLiteral("/brevilox"));

    for (const QByteArray &value : {QByteArray(), QByteArray("relative/dir")}) {
        qputenv("XDG_RUNTIME_DIR", value);
        const QString directory = RuntimeFolder::instanceDirectory();
        const QString own = QStringLiteral("/run/user/%1/brevilox").arg(::getuid());
        EXPECT_TRUE(directory.isEmpty() || directory == own) << directory.toStdString();
    }
    if (wasSet) {
        qputenv("XDG_RUNTIME_DIR", saved);
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
    }
}
