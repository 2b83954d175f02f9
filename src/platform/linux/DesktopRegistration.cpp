/*
 * Registers a program with the user's desktop by writing a desktop entry built from an embedded
 * template, copying the embedded icon into the user's hicolor theme, and adding a scheme handler
 * line to mimeapps.list. quoteExecArgument turns the executable path into an Exec argument,
 * desktopEntry substitutes it into the template, and writeDesktopEntry writes entry and icon
 * through writeIfChanged, which skips files whose bytes already match. registerSchemeHandler edits
 * mimeapps.list line by line; registerWithUserDesktop runs both steps against Qt's writable
 * generic locations, logs failures, and skips the handler step when the entry could not be
 * written.
 */
#include "platform/linux/DesktopRegistration.h"

#include "base/LogCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>

namespace brevilox {

namespace {

// Paths starting with ":/" are read from Qt resources compiled into the program, not from disk.
const QString kTemplatePath = QStringLiteral(":/linux/brevilox.desktop.in");
const QString kIconResource = QStringLiteral(":/images/app-icon.svg");
const QString kDefaultGroup = QStringLiteral("[Default Applications]");

// Returns true both when the file already matches and after a successful write; `error` is set
// only on false and must point to a string.
bool writeIfChanged(const QString &path, const QByteArray &content, QString *error)
{
    QFile current(path);
    // Comparing first leaves an identical file untouched, modification time included; an absent or
    // unreadable file falls through to a write.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content) {
        return true;
    }
    current.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    QSaveFile file(path);
    // A short write counts as a failure too, and without commit QSaveFile discards its temporary
    // file, so the old content stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

std::optional<QString> DesktopRegistration::quoteExecArgument(const QString &argument)
{
    // Any C0 control character or DEL rejects the whole argument, e.g. a path containing a
    // newline.
    const bool control = std::any_of(argument.begin(), argument.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
    if (control) {
        return std::nullopt;
    }
    QString quoted;
    quoted.reserve(argument.size() + 8);
    quoted += QLatin1Char('"');
    for (const QChar c : argument) {
        // Worked example: /opt/a b$c%d becomes "/opt/a b\\$c%%d", quotes included: the dollar sign
        // gets two backslashes, the percent sign is doubled, and the space needs nothing inside
        // the quotes.
        switch (c.unicode()) {
        case '\\':
            // Escaped for the quoting ("\\"), and each of those backslashes again for the string.
            quoted += QStringLiteral("\\\\\\\\");
            break;
        case '"':
        case '`':
        case '$':
            // "\X" for the quoting, its backslash doubled for the string.
            quoted += QStringLiteral("\\\\");
            quoted += c;
            break;
        case '%':
            quoted += QStringLiteral("%%");
            break;
        default:
            quoted += c;
        }
    }
    quoted += QLatin1Char('"');
    return quoted;
}

std::optional<QString> DesktopRegistration::desktopEntry(const QString &executable)
{
    const std::optional<QString> program = quoteExecArgument(executable);
    QFile file(kTemplatePath);
    if (!program || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QString text = QString::fromUtf8(file.readAll());
    // Every occurrence of the placeholder is replaced; a template without it comes back unchanged.
    text.replace(QStringLiteral("@BREVILOX_EXEC_PROGRAM@"), *program);
    return text;
}

bool DesktopRegistration::writeDesktopEntry(const QString &executable, const QString &dataHome, QString *error)
{
    const std::optional<QString> entry = desktopEntry(executable);
    if (!entry) {
        *error = QStringLiteral("the program's path cannot stand in a desktop entry");
        return false;
    }
    QFile icon(kIconResource);
    if (!icon.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the icon is missing from the program");
        return false;
    }
    // The icon is written first; when it fails, && skips the desktop entry and `error` holds the
    // icon's failure.
    return writeIfChanged(dataHome + QStringLiteral("/icons/hicolor/scalable/apps/brevilox.svg"), icon.readAll(), error)
        && writeIfChanged(dataHome + QStringLiteral("/applications/") + QLatin1String(kDesktopFileName),
                          entry->toUtf8(), error);
}

DesktopRegistration::Handler DesktopRegistration::registerSchemeHandler(const QString &mimeAppsPath, QString *error)
{
    QByteArray original;
    QFile file(mimeAppsPath);
    // A missing file starts from empty content, so a new file ends up holding only the group
    // header and the entry.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            // Unreadable is not absent: writing now would lose the user's associations.
            *error = QStringLiteral("cannot read %1").arg(mimeAppsPath);
            return Handler::Failed;
        }
        original = file.readAll();
        file.close();
    }

    QStringList lines = QString::fromUtf8(original).split(QLatin1Char('\n'));
    // Splitting "a\nb\n" gives ["a", "b", ""]; dropping the empty last item keeps the final line
    // break from being doubled when the lines are joined and a newline is appended.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast(); // the final line break
    }
    const QString key = QLatin1String(kSchemeMimeType);
    qsizetype groupStart = -1;
    qsizetype insertAt = -1; // after the group's last entry
    bool inGroup = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // groupStart marks only the first [Default Applications] header, but the scan goes on
            // through any repeated group, where the key is still searched and insertAt moves past
            // its entries.
            inGroup = line == kDefaultGroup;
            if (inGroup && groupStart < 0) {
                groupStart = i;
                insertAt = i + 1;
            }
            continue;
        }
        // Blank lines and comments do not move insertAt, so the new line goes right after the last
        // real entry, ahead of any trailing blank line or comment.
        if (!inGroup || line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // Only the text before the first '=' is compared, so the key with any value, even an empty
        // one, returns AlreadyPresent and the file is left untouched.
        if (line.section(QLatin1Char('='), 0, 0).trimmed() == key) {
            return Handler::AlreadyPresent;
        }
        if (groupStart >= 0 && i >= insertAt) {
            insertAt = i + 1;
        }
    }

    const QString entry = key + QLatin1Char('=') + QLatin1String(kDesktopFileName) + QLatin1Char(';');
    // Example: "[Default Applications]\nfoo=a.desktop;\n\n[Added Associations]\n" gets the new
    // line at index 2, between the foo line and the blank line.
    if (groupStart >= 0) {
        lines.insert(insertAt, entry);
    } else {
        // Without the group, one blank line separates it from earlier content, unless the file is
        // empty or already ends with a blank line.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) {
            lines.append(QString());
        }
        lines.append(kDefaultGroup);
        lines.append(entry);
    }
    // The content always differs here because a line was added, so this goes on to the atomic
    // rewrite.
    if (!writeIfChanged(mimeAppsPath, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), error)) {
        return Handler::Failed;
    }
    return Handler::Registered;
}

void DesktopRegistration::registerWithUserDesktop(const QString &program)
{
    QString error;
    if (!writeDesktopEntry(program, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), &error)) {
        qCWarning(lcShell).noquote() << "not registered with the desktop:" << error;
        return;
    }
    const QString mimeApps =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
    // AlreadyPresent is not logged: an existing handler, this program's or another, is left as it
    // is.
    if (registerSchemeHandler(mimeApps, &error) == Handler::Failed) {
        qCWarning(lcShell).noquote() << "not registered for sign-in callbacks:" << error;
    }
}

} // namespace brevilox
