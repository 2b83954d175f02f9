/*
 * Tests DesktopRegistration in four parts. It quotes a program path for an Exec line and writes
 * the desktop entry and icon under a data folder. It adds the auth scheme handler to a
 * mimeapps.list only when none is set, and fails instead of writing over a list it cannot read.
 */
#include "platform/linux/DesktopRegistration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace brevilox;
using Handler = DesktopRegistration::Handler;

namespace {

// A missing or unreadable file reads as empty, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates, so the file holds exactly content.
void write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

TEST(DesktopRegistrationTest, QuotesExecArgumentsForTheDesktopEntryStringAndQuotingRules)
{
    const struct {
        QString argument;
        QString expected; // as it stands in the file
    } cases[] = {
        {"/opt/brevilox/brevilox", R"("/opt/brevilox/brevilox")"},
        {"/home/a b/brevilox", R"("/home/a b/brevilox")"},
        {R"(/tmp/say "hi"/brevilox)", R"("/tmp/say \\"hi\\"/brevilox")"},
        {"/tmp/$HOME/brevilox", R"("/tmp/\\$HOME/brevilox")"},
        {"/tmp/`id`/brevilox", R"("/tmp/\\`id\\`/brevilox")"},
        {"/tmp/100%u/brevilox", R"("/tmp/100%%u/brevilox")"},
        {R"(/tmp/back\slash/brevilox)", R"("/tmp/back\\\\slash/brevilox")"},
        {"/tmp/it's;&|<>*?#()~/brevilox", R"("/tmp/it's;&|<>*?#()~/brevilox")"},
        {QString::fromUtf8("/home/zoë/brevilox"), QString::fromUtf8(R"("/home/zoë/brevilox")")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        EXPECT_EQ(DesktopRegistration::quoteExecArgument(c.argument), c.expected);
    }
    // Newline, tab and carriage return cannot be quoted, so each gives nullopt.
    for (const QString &bad : {QStringLiteral("/tmp/a\nb"), QStringLiteral("/tmp/a\tb"), QStringLiteral("/tmp/a\rb")}) {
        EXPECT_FALSE(DesktopRegistration::quoteExecArgument(bad).has_value());
    }
}

TEST(DesktopRegistrationTest, WritesTheEntryAndIconForTheBuildTreeProgram)
{
    QTemporaryDir data;
    QString error;
    ASSERT_TRUE(DesktopRegistration::writeDesktopEntry(QStringLiteral("/work/my build/brevilox"), data.path(), &error))
        << error.toStdString();
    const QString entry = QString::fromUtf8(readAll(data.path() + QStringLiteral("/applications/brevilox.desktop")));
    const QStringList lines = entry.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), QStringLiteral("[Desktop Entry]"));
    // The path with a space stays in one quoted argument, followed by the %u field code.
    EXPECT_TRUE(lines.contains(QStringLiteral(R"(Exec="/work/my build/brevilox" %u)"))) << entry.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("MimeType=x-scheme-handler/brevilox-auth;")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Icon=brevilox")));
    EXPECT_FALSE(entry.contains(QLatin1Char('@')));
    // The icon is written as an SVG in the hicolor theme's scalable apps folder.
    EXPECT_TRUE(readAll(data.path() + QStringLiteral("/icons/hicolor/scalable/apps/brevilox.svg")).startsWith("<svg"));

    // A path that cannot be quoted fails writeDesktopEntry as a whole.
    EXPECT_FALSE(DesktopRegistration::writeDesktopEntry(QStringLiteral("/tmp/a\nb"), data.path(), &error));
}

TEST(DesktopRegistrationTest, RegistersTheHandlerOnlyWhereNoneIsSet)
{
    const QByteArray entry = "x-scheme-handler/brevilox-auth=brevilox.desktop;";
    // Expected outcomes: a missing group is appended after a blank line. An existing Default
    // Applications group takes the entry after its last line, before the blank line. A key already
    // in that group, with any value or spaces around "=", leaves the file untouched. The same key
    // in another group does not count.
    const struct {
        const char *name;
        std::optional<QByteArray> before; // nothing: no file
        Handler outcome;
        QByteArray after;
    } cases[] = {
        {"no file", std::nullopt, Handler::Registered, "[Default Applications]\n" + entry + "\n"},
        {"empty file", QByteArray(), Handler::Registered, "[Default Applications]\n" + entry + "\n"},
        {"other groups only, no final line break",
         "# mine\n[Added Associations]\ntext/plain=gedit.desktop;",
         Handler::Registered,
         "# mine\n[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n" + entry + "\n"},
        {"into the existing group, after its entries",
         "[Default Applications]\ntext/html=firefox.desktop;\n\n[Added Associations]\nimage/png=eog.desktop;\n",
         Handler::Registered,
         "[Default Applications]\ntext/html=firefox.desktop;\n" + entry
             + "\n\n[Added Associations]\nimage/png=eog.desktop;\n"},
        {"set to another program",
         "[Default Applications]\nx-scheme-handler/brevilox-auth=other.desktop;\n",
         Handler::AlreadyPresent,
         "[Default Applications]\nx-scheme-handler/brevilox-auth=other.desktop;\n"},
        {"set, with spaces around the key",
         "[Default Applications]\n  x-scheme-handler/brevilox-auth = brevilox.desktop;\n",
         Handler::AlreadyPresent,
         "[Default Applications]\n  x-scheme-handler/brevilox-auth = brevilox.desktop;\n"},
        {"the key in another group does not count",
         "[Added Associations]\nx-scheme-handler/brevilox-auth=other.desktop;\n",
         Handler::Registered,
         "[Added Associations]\nx-scheme-handler/brevilox-auth=other.desktop;\n\n[Default Applications]\n" + entry
             + "\n"},
    };
    // Each case gets a fresh temporary folder. A before of nullopt means no file is written at
    // all.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir config;
        const QString path = config.path() + QStringLiteral("/mimeapps.list");
        if (c.before) {
            write(path, *c.before);
        }
        QString error;
        EXPECT_EQ(DesktopRegistration::registerSchemeHandler(path, &error), c.outcome);
        EXPECT_EQ(readAll(path), c.after);
    }
}

TEST(DesktopRegistrationTest, AnUnreadableListIsNeverWrittenOver)
{
    // Root ignores permission bits, so a write-only file would still be readable.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    QTemporaryDir config;
    const QString path = config.path() + QStringLiteral("/mimeapps.list");
    write(path, "[Default Applications]\ntext/html=firefox.desktop;\n");
    // Mode 0200 lets the owner write the list but not read it. Registration must then fail, since
    // writing would replace lines it never saw.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0200), 0);
    QString error;
    EXPECT_EQ(DesktopRegistration::registerSchemeHandler(path, &error), Handler::Failed);
    ::chmod(QFile::encodeName(path).constData(), 0600);
    // With read permission restored just above, the list must be unchanged byte for byte.
    EXPECT_EQ(readAll(path), QByteArray("[Default Applications]\ntext/html=firefox.desktop;\n"));
}
