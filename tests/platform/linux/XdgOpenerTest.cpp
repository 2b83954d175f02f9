/*
 * Tests launching an address through desktop opener programs, run against shell scripts of the
 * test's own making. Each test puts a temporary bin directory alone on PATH, installs scripts
 * named after openers, calls XdgOpener::open, then reads back the record file to see which openers
 * ran, in what order and with which arguments. The failure callback's count and a captured log are
 * checked too, so a run proves both whether the address was shown and that the log holds neither
 * the address's host nor its state value.
 */
#include "platform/linux/XdgOpener.h"

#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace brevilox {
namespace {

// Opener programs of our own, alone on PATH: each records its name and arguments, then does what
// the test says.
class XdgOpenerTest : public ::testing::Test {
protected:
    // PATH is swapped in the constructor and put back in the destructor, so no real opener can be
    // found for the whole test and the next test sees the usual PATH again.
    XdgOpenerTest() : m_path(qgetenv("PATH")) { qputenv("PATH", bin().toUtf8()); }
    ~XdgOpenerTest() override { qputenv("PATH", m_path); }

    QString bin() const { return m_dir.filePath(QStringLiteral("bin")); }
    QString record() const { return m_dir.filePath(QStringLiteral("arguments")); }
    // Each script appends its own base name and arguments to the record file, writes a complaint
    // to stderr, then runs `then`. For example, install("gio", "exit 0") followed by a call of
    // "gio open URL" records the line "gio open URL" and exits with status 0.
    void install(const QString &name, const QString &then)
    {
        QDir().mkpath(bin());
        QFile script(bin() + QLatin1Char('/') + name);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"${0##*/} $@\" >> '%1'\necho \"cannot open $@\" >&2\n%2\n")
                         .arg(record(), then)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // An empty string when no opener has run yet, because the record file does not exist.
    QString recorded() const
    {
        QFile file(record());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

    // The state and host of this address are what the log checks look for.
    const QUrl address{QStringLiteral("https://accounts.example.com/auth?state=S3cr3tState&code_challenge=C")};

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

TEST_F(XdgOpenerTest, TheOpenersExitStatusTellsWhetherTheAddressWasShown)
{
    struct Case {
        const char *name;
        const char *then;
        bool fails;
    };
    // `kill -9 $$` kills the script's own shell, so the opener ends by a signal rather than by an
    // exit status, and that counts as a failure just like a non-zero exit.
    for (const Case &c : {Case{"handed on", "exit 0", false}, Case{"no browser", "exit 3", true},
                          Case{"crashed", "kill -9 $$", true}}) {
        SCOPED_TRACE(c.name);
        install(QStringLiteral("xdg-open"), QString::fromLatin1(c.then));
        // The record is cleared each round so that only this round's call is compared.
        QFile::remove(record());
        test::LogCapture log;
        XdgOpener opener;
        int failures = 0;
        ASSERT_TRUE(opener.open(address, [&failures] { ++failures; }));
        // An empty child list means the process object for the finished opener has been deleted,
        // so the wait also proves that it is cleaned up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener.findChildren<QObject *>().isEmpty(); }, 5000))
            << "the opener's process is let go once it ended";
        EXPECT_EQ(recorded(), QStringLiteral("xdg-open ") + address.toString(QUrl::FullyEncoded));
        EXPECT_EQ(failures, c.fails ? 1 : 0);
        EXPECT_FALSE(QString::fromStdString(log.text()).contains(QStringLiteral("S3cr3tState"))) << log.text();
        EXPECT_FALSE(QString::fromStdString(log.text()).contains(QStringLiteral("accounts.example.com"))) << log.text();
    }
}

// xdg-open fails where it does not know the desktop's opener; gio or sensible-browser may still
// find a browser. The address is not opened only once every opener installed has failed.
TEST_F(XdgOpenerTest, AFailedOpenerHandsTheAddressToTheNextOne)
{
    struct Case {
        const char *name;
        QUrl url;
        QList<std::pair<const char *, const char *>> openers; // installed, with what each does
        QStringList tried;
        bool fails;
    };
    const QUrl mail(QStringLiteral("mailto:help@example.com"));
    const QList<Case> cases{
        {"gio after xdg-open", address, {{"xdg-open", "exit 3"}, {"gio", "exit 0"}}, {"xdg-open", "gio"}, false},
        {"sensible-browser after both", address,
         {{"xdg-open", "exit 4"}, {"gio", "kill -9 $$"}, {"sensible-browser", "exit 0"}},
         {"xdg-open", "gio", "sensible-browser"}, false},
        {"sensible-browser without gio", address, {{"xdg-open", "exit 3"}, {"sensible-browser", "exit 0"}},
         {"xdg-open", "sensible-browser"}, false},
        {"all fail", address, {{"xdg-open", "exit 3"}, {"gio", "exit 2"}, {"sensible-browser", "exit 1"}},
         {"xdg-open", "gio", "sensible-browser"}, true},
        {"a browser is for web pages only", mail, {{"xdg-open", "exit 3"}, {"sensible-browser", "exit 0"}},
         {"xdg-open"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(bin()).removeRecursively();
        QFile::remove(record());
        for (const auto &[name, then] : c.openers) {
            install(QString::fromLatin1(name), QString::fromLatin1(then));
        }
        test::LogCapture log;
        XdgOpener opener;
        int failures = 0;
        ASSERT_TRUE(opener.open(c.url, [&failures] { ++failures; }));
        // Two recorded lines hold one newline after trimming, so the count plus one gives the
        // number of openers that ran; the wait also needs the last opener's process to be gone.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return recorded().count(u'\n') + 1 == c.tried.size() && opener.findChildren<QObject *>().isEmpty();
        }, 5000)) << recorded().toStdString();
        // The short extra wait lets any further opener start and show up in the record before the
        // list is compared.
        QTest::qWait(50); // nothing further is started
        QStringList tried;
        for (const QString &line : recorded().split(u'\n')) {
            tried.append(line.section(u' ', 0, 0));
            // The rest of the line is either the address alone or "open" followed by it, which is
            // the form gio is called with.
            const QString given = line.section(u' ', 1);
            EXPECT_TRUE(given == c.url.toString(QUrl::FullyEncoded) || given == QStringLiteral("open ") + c.url.toString(QUrl::FullyEncoded))
                << line.toStdString();
        }
        EXPECT_EQ(tried, c.tried);
        EXPECT_EQ(failures, c.fails ? 1 : 0);
        EXPECT_FALSE(QString::fromStdString(log.text()).contains(QStringLiteral("S3cr3tState"))) << log.text();
    }
}

// An opener that became the browser (sensible-browser execs it) outlives the app's opener.
TEST_F(XdgOpenerTest, AnOpenerStillRunningOutlivesTheOpener)
{
    // The script writes its first record line, sleeps, then appends a second one, so that line can
    // only appear after the opener has been destroyed.
    install(QStringLiteral("xdg-open"), QStringLiteral("/bin/sleep 1; echo still-running >> '%1'").arg(record()));
    int failures = 0;
    {
        XdgOpener opener;
        ASSERT_TRUE(opener.open(address, [&failures] { ++failures; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !recorded().isEmpty(); }, 5000));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorded().endsWith(QStringLiteral("still-running")); }, 5000));
    EXPECT_EQ(failures, 0);
}

TEST_F(XdgOpenerTest, GioOpensWithoutXdgOpenAndNoneMeansNotOpened)
{
    install(QStringLiteral("gio"), QStringLiteral("exit 0"));
    XdgOpener opener;
    ASSERT_TRUE(opener.open(address));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorded().isEmpty(); }, 5000));
    EXPECT_EQ(recorded(), QStringLiteral("gio open ") + address.toString(QUrl::FullyEncoded));

    // With gio removed, no opener is left on PATH.
    QFile::remove(bin() + QStringLiteral("/gio"));
    test::LogCapture log;
    int failures = 0;
    // When open returns false right away, the failure callback must not run as well.
    EXPECT_FALSE(opener.open(address, [&failures] { ++failures; }));
    EXPECT_FALSE(opener.open(QUrl(QStringLiteral("relative/path"))));
    EXPECT_EQ(failures, 0) << "a false answer says it already";
    EXPECT_FALSE(QString::fromStdString(log.text()).contains(QStringLiteral("S3cr3tState"))) << log.text();
}

} // namespace
} // namespace brevilox
