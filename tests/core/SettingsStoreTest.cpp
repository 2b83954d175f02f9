/*
 * Tests a settings store kept as a JSON object in a file. A second instance reopened from the same
 * path reads back what typed setters wrote. Typed getters give an empty result on a type mismatch,
 * and an unparsable or non-object file is copied aside while the store starts empty. The fixture
 * reads and writes the file directly, bypassing the store.
 */
#include "core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brevilox;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    // The "nested" directory does not exist inside the fresh temporary directory, so the store's
    // first write has to create it.
    QString path() const { return dir.filePath("nested/store.json"); }
    QJsonObject onDisk() const
    {
        QFile file(path());
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    void writeRaw(const QByteArray &bytes) const
    {
        // Creates the parent directory itself, because the store has not run yet.
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SettingsStoreTest, everyTypeReadsBackAsItselfAndAsNothingElse)
{
    {
        SettingsStore store(path());
        store.setBool("flag", false);
        store.setInteger("count", 42);
        store.setDouble("ratio", 1.5);
        store.setString("name", "Zoë");
        store.setStringList("list", {"a", "b"});
        store.setDictionary("dict", QJsonObject{{"k", 1}});
        // The bytes include NUL and 0xff. The test at 550 shows data is kept as an object with
        // base64 under "$data", and 543 shows such an object does not read as a dictionary.
        store.setData("blob", QByteArray("\x00\xff{", 3));
    }
    SettingsStore store(path()); // reopened from disk

    EXPECT_EQ(store.boolValue("flag"), false); // a stored false is a bool, not "absent"
    EXPECT_EQ(store.integerValue("count"), 42);
    EXPECT_EQ(store.doubleValue("ratio"), 1.5);
    EXPECT_EQ(store.stringValue("name"), QString("Zoë"));
    EXPECT_EQ(store.stringListValue("list"), QStringList({"a", "b"}));
    EXPECT_EQ(store.dictionaryValue("dict"), QJsonObject({{"k", 1}}));
    EXPECT_EQ(store.dataValue("blob"), QByteArray("\x00\xff{", 3));

    // Reads of another type are absent.
    EXPECT_FALSE(store.stringValue("flag"));
    EXPECT_FALSE(store.boolValue("count"));
    EXPECT_FALSE(store.integerValue("ratio")); // a fraction is no integer
    // Widening goes one way only: an integer reads as a double (42.0), but 1.5 does not read as an
    // integer.
    EXPECT_EQ(store.doubleValue("count"), 42.0);
    EXPECT_FALSE(store.integerValue("name"));
    EXPECT_FALSE(store.dictionaryValue("blob")); // data is not a dictionary
    EXPECT_FALSE(store.dataValue("dict"));
    EXPECT_FALSE(store.stringValue("missing"));
}

TEST_F(SettingsStoreTest, listWithANonStringItemIsNotAStringList)
{
    writeRaw(R"({"list": ["a", 1], "blob": {"$data": "not base64!"}})");
    SettingsStore store(path());
    EXPECT_FALSE(store.stringListValue("list"));
    EXPECT_FALSE(store.dataValue("blob"));
}

TEST_F(SettingsStoreTest, removeDeletesTheKeyOnDiskAndAnnouncesChanges)
{
    SettingsStore store(path());
    QStringList changed;
    QObject::connect(&store, &SettingsStore::valueChanged, [&](const QString &key) { changed << key; });
    store.setString("a", "1");
    store.setString("a", "1"); // every write counts, equal or not
    store.remove("a");
    EXPECT_FALSE(store.contains("a"));
    EXPECT_FALSE(onDisk().contains("a"));
    // Three signals: two sets and the remove.
    EXPECT_EQ(changed, QStringList({"a", "a", "a"}));
}

// The broken bytes are kept verbatim in path + ".corrupt". A later write replaces only the main
// file and leaves that copy in place.
TEST_F(SettingsStoreTest, corruptFileIsKeptAsideAndTheStoreStartsEmpty)
{
    writeRaw("{ this is not json");
    SettingsStore store(path());
    EXPECT_FALSE(store.contains("anything"));
    QFile aside(path() + ".corrupt");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{ this is not json"));

    store.setBool("fresh", true);
    EXPECT_EQ(onDisk().value("fresh"), QJsonValue(true));
    EXPECT_TRUE(QFile::exists(path() + ".corrupt")); // the old content is still there
}

TEST_F(SettingsStoreTest, jsonThatIsNotAnObjectCountsAsCorrupt)
{
    // Valid JSON whose root is an array still counts as corrupt, because the root must be an
    // object.
    writeRaw("[1, 2]");
    SettingsStore store(path());
    EXPECT_TRUE(QFile::exists(path() + ".corrupt"));
}
