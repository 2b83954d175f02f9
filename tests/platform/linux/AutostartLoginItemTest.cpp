/*
 * Tests AutostartLoginItem, which writes, reads and removes an autostart desktop entry. It works
 * in a per-user config folder and a list of system folders, both under a temporary directory. The
 * helpers read files back and parse the Exec line the way a launcher would, so switching on and
 * off proves that an awkward program path survives quoting unchanged.
 */
#include "platform/linux/AutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brevilox::test {
namespace {

// A file that cannot be opened reads as an empty string, so a missing entry gives no Exec value.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeText(const QString &path, const QString &text)
{
    // Creates the parent folders first, so a test can place an entry where the item has not yet
    // made its folder. The ASSERT only leaves this helper.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// How a launcher reads an Exec line of one quoted argument: the string value's escapes first,
// then the quoting rules, then "%%".
QString unquoteExec(QString value)
{
    // First pass: the string value's escapes. "\s" becomes a space, "\n" a newline, and any other
    // escaped character stays as it is, so a stored "\\" becomes "\".
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next;
        } else {
            unescaped += value[i];
        }
    }
    EXPECT_TRUE(unescaped.startsWith(u'"') && unescaped.endsWith(u'"')) << unescaped.toStdString();
    // Strips the outer double quotes checked above. Inside them, a backslash keeps the next
    // character and "%%" becomes "%", so "100%% sure" gives "100% sure".
    const QString inner = unescaped.mid(1, unescaped.size() - 2);
    QString argument;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'\\' && i + 1 < inner.size()) {
            argument += inner[++i];
        } else if (inner[i] == u'%' && i + 1 < inner.size() && inner[i + 1] == u'%') {
            argument += u'%';
            ++i;
        } else {
            argument += inner[i];
        }
    }
    return argument;
}

QString execValue(const QString &entry)
{
    // The first line starting with "Exec=" wins. With none, the empty result then fails the quote
    // check in unquoteExec.
    for (const QString &line : entry.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Exec="))) {
            return line.mid(5);
        }
    }
    return {};
}

class AutostartLoginItemTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    // Members initialise in declaration order, so root exists before home and system are built
    // from its path.
    QString home = root.path() + "/config";
    QString system = root.path() + "/xdg";
};

TEST_F(AutostartLoginItemTest, OnAndOffRoundTripsWithAwkwardProgramPaths)
{
    for (const QString &program : {QStringLiteral("/usr/bin/brevilox"), QStringLiteral("/home/ada/my apps/brevilox"),
                                   QStringLiteral("/opt/\"quoted\" $HOME `x` \\back/brevilox"),
                                   QStringLiteral("/opt/100% sure/brevilox")}) {
        SCOPED_TRACE(program.toStdString());
        AutostartLoginItem item(program, home, {system});
        EXPECT_FALSE(item.isEnabled());
        item.setEnabled(true);
        EXPECT_TRUE(item.isEnabled());
        EXPECT_FALSE(item.needsApproval());
        EXPECT_EQ(unquoteExec(execValue(readText(item.userEntryPath()))), program);
        item.setEnabled(false);
        EXPECT_FALSE(item.isEnabled());
        EXPECT_FALSE(QFile::exists(item.userEntryPath()));
    }
}

TEST_F(AutostartLoginItemTest, HiddenOrDisabledEntriesAreOffAndASystemEntryIsHiddenNotRemoved)
{
    AutostartLoginItem item(QStringLiteral("/usr/bin/brevilox"), home, {system});
    writeText(item.userEntryPath(), "[Desktop Entry]\nType=Application\nExec=brevilox\nHidden=true\n");
    EXPECT_FALSE(item.isEnabled());
    writeText(item.userEntryPath(), "[Desktop Entry]\nExec=brevilox\nX-GNOME-Autostart-enabled=false\n");
    EXPECT_FALSE(item.isEnabled());
    QFile::remove(item.userEntryPath());

    // A system entry alone counts as on. Switching off must then write a user entry with
    // Hidden=true and leave the system file in place, and switching on again must count as on.
    const QString systemEntry = system + "/autostart/brevilox.desktop";
    writeText(systemEntry, "[Desktop Entry]\nType=Application\nExec=brevilox\n");
    EXPECT_TRUE(item.isEnabled());
    item.setEnabled(false);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(QFile::exists(systemEntry));
    EXPECT_TRUE(readText(item.userEntryPath()).contains("Hidden=true"));
    item.setEnabled(true);
    EXPECT_TRUE(item.isEnabled());
}

TEST_F(AutostartLoginItemTest, AFolderThatCannotBeWrittenThrows)
{
    // A plain file where the autostart folder belongs makes the folder impossible to create, so
    // setEnabled throws and the item stays off.
    writeText(home + "/autostart", "a file where the folder should be");
    AutostartLoginItem item(QStringLiteral("/usr/bin/brevilox"), home, {system});
    EXPECT_THROW(item.setEnabled(true), LoginItem::Error);
    EXPECT_FALSE(item.isEnabled());
    // A newline in the program path cannot be quoted, so this throws even with a writable folder
    // of its own.
    AutostartLoginItem unquotable(QStringLiteral("/opt/a\nb"), root.path() + "/other", {system});
    EXPECT_THROW(unquotable.setEnabled(true), LoginItem::Error);
}

} // namespace
} // namespace brevilox::test
