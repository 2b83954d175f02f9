/*
 * Decides and changes whether the program starts at login by reading and writing XDG autostart
 * desktop entries. forEnvironment resolves the user's and the system's config folders from the
 * environment. isEnabled looks first at the user's entry, which shadows any system one, and only
 * then at the first system folder holding the same file name, judging either with entryIsActive.
 * setEnabled writes the user's entry through writeAtomically (a full entry from entryText, or a
 * hidden stub that masks a system entry), or deletes the user's entry when there is nothing to
 * mask; failures surface as LoginItem::Error exceptions.
 */
#include "platform/linux/AutostartLoginItem.h"

#include "platform/linux/DesktopRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace brevilox {

namespace {

// Whether a desktop entry file, as the autostart rules read it, starts its program: its
// [Desktop Entry] group says neither Hidden=true nor X-GNOME-Autostart-enabled=false.
bool entryIsActive(const QString &path)
{
    QFile file(path);
    // An unreadable file counts as inactive, so a user entry that exists but cannot be read makes
    // isEnabled false without looking at the system folders.
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Every group header resets inMainGroup, so keys in later groups such as desktop actions
        // are ignored, and a repeated [Desktop Entry] header turns matching back on.
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup) {
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Values are compared exactly after trimming, so only the lowercase words disable the
        // entry.
        if (key == QStringLiteral("Hidden") && value == QStringLiteral("true")) {
            return false;
        }
        if (key == QStringLiteral("X-GNOME-Autostart-enabled") && value == QStringLiteral("false")) {
            return false;
        }
    }
    // Reaching the end with no disabling key counts as active, including an empty file or one with
    // no [Desktop Entry] group at all.
    return true;
}

void writeAtomically(const QString &path, const QString &text)
{
    // mkpath also creates missing parents, such as the autostart folder on first use, and succeeds
    // when the folder already exists.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        throw LoginItem::Error("cannot create the autostart folder");
    }
    // QSaveFile writes to a temporary file and renames it only on commit, so any failure leaves
    // the previous entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        throw LoginItem::Error("cannot write the autostart entry: " + file.errorString().toStdString());
    }
}

} // namespace

AutostartLoginItem::AutostartLoginItem(QString executable, QString configHome, QStringList systemConfigDirs)
    : m_executable(std::move(executable)),
      m_configHome(std::move(configHome)),
      m_systemConfigDirs(std::move(systemConfigDirs))
{
}

AutostartLoginItem AutostartLoginItem::forEnvironment(const QString &executable)
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Relative values are rejected as well as empty ones, e.g. XDG_CONFIG_HOME=cfg falls back to
    // $HOME/.config.
    if (configHome.isEmpty() || QDir::isRelativePath(configHome)) {
        configHome = QDir::homePath() + QStringLiteral("/.config");
    }
    QStringList dirs;
    // List order is kept because systemEntryPath takes the first match, e.g.
    // "/etc/xdg:rel::/usr/etc/xdg" yields [/etc/xdg, /usr/etc/xdg].
    for (const QString &dir : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!QDir::isRelativePath(dir)) {
            dirs << dir;
        }
    }
    if (dirs.isEmpty()) {
        dirs << QStringLiteral("/etc/xdg");
    }
    return AutostartLoginItem(executable, configHome, dirs);
}

QString AutostartLoginItem::userEntryPath() const
{
    return m_configHome + QStringLiteral("/autostart/") + QLatin1String(kFileName);
}

std::optional<QString> AutostartLoginItem::systemEntryPath() const
{
    // The first folder in list order that holds the file decides; later folders are never
    // consulted.
    for (const QString &dir : m_systemConfigDirs) {
        const QString path = dir + QStringLiteral("/autostart/") + QLatin1String(kFileName);
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<QString> AutostartLoginItem::entryText(const QString &executable)
{
    // No entry text when the path holds a control character, which an Exec line cannot carry.
    const std::optional<QString> program = DesktopRegistration::quoteExecArgument(executable);
    if (!program) {
        return std::nullopt;
    }
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Brevilox\n"
                          "Exec=%1\n"
                          "Icon=brevilox\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(*program);
}

bool AutostartLoginItem::isEnabled() const
{
    // The user's entry shadows a system-wide one of the same name, whatever it says.
    if (QFileInfo::exists(userEntryPath())) {
        // The user's entry is judged on its own, so a hidden user entry reports false even when an
        // active system entry exists.
        return entryIsActive(userEntryPath());
    }
    const std::optional<QString> system = systemEntryPath();
    return system && entryIsActive(*system);
}

void AutostartLoginItem::setEnabled(bool enabled)
{
    if (enabled) {
        const std::optional<QString> text = entryText(m_executable);
        if (!text) {
            throw LoginItem::Error("the program's path cannot be written into a desktop entry");
        }
        writeAtomically(userEntryPath(), *text);
        return;
    }
    // Deleting the user's entry here would let the system one take effect again, so a stub with
    // Hidden=true replaces it, which entryIsActive then reads as off.
    if (systemEntryPath()) {
        writeAtomically(userEntryPath(), QStringLiteral("[Desktop Entry]\nType=Application\nName=Brevilox\nHidden=true\n"));
        return;
    }
    // Without a system entry, the absence of the user's entry is enough: a missing file is no
    // error, only a failed removal is.
    if (QFileInfo::exists(userEntryPath()) && !QFile::remove(userEntryPath())) {
        throw LoginItem::Error("cannot remove the autostart entry");
    }
}

} // namespace brevilox
