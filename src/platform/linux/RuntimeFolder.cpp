/*
 * Picks the per-user runtime folder for instance files: the environment's runtime dir first, then
 * a strictly checked /run/user fallback, else empty.
 */
#include "platform/linux/RuntimeFolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace brevilox {

QString RuntimeFolder::instanceDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
        return QDir::cleanPath(runtime) + QStringLiteral("/brevilox");
    }
    const QString own = QStringLiteral("/run/user/%1").arg(::getuid());
    struct stat info {};
    // lstat does not follow links, so a symlink fails S_ISDIR. The folder must be ours and have no
    // group or other bits: mode 0700 passes, 0755 fails.
    if (::lstat(QFile::encodeName(own).constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
        && (info.st_mode & 077) == 0) {
        return own + QStringLiteral("/brevilox");
    }
    return QString();
}

} // namespace brevilox
