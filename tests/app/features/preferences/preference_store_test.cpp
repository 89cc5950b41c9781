/*
 * Exercises PreferenceStore on real files in a temporary folder, mostly by writing through one
 * store and then reading the file or a second store. The tests fix three promises: values keep
 * their JSON type across a restart, a damaged file is moved aside while its readable values and
 * install key are carried over, and a file that cannot be opened is left alone. Changes are
 * visible in memory at once, and each setter returns a task that tells whether the change reached
 * the disk. InstallKeyStore sits on top of the store to show what this means for the install key.
 */
#include "app/core/preferences/preference_store.h"

#include "app/core/identity/install_key_store.h"

#include "tests/support/qt_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#else
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace quillon {
namespace {


// Each test has a fresh temporary folder. The preference file lies one level down, in a prefs
// folder that does not exist at first, so the store has to create it on its first write unless a
// test has done so.
class PreferenceStoreTest : public ::testing::Test {
protected:
    QString path() const { return _dir.filePath(QStringLiteral("prefs/preferences.json")); }

    // Puts a file in place as if an earlier run had left it. The text is flushed when the QFile
    // goes out of scope, so a store opened after the call sees all of it.
    void writeFileText(const QByteArray& text) {
        QDir().mkpath(_dir.filePath(QStringLiteral("prefs")));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Reads the file without going through a store, so a test sees what is on disk and not what is
    // in memory. A file that does not open gives a null value, which equals none of the expected
    // objects.
    Json fileJson() const {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly)) return Json();
        return parseJson(file.readAll());
    }

    QTemporaryDir _dir;
};

TEST_F(PreferenceStoreTest, ValuesSurviveARestartWithTheirJsonTypes) {
    {
        // The inner scope destroys this store before the file is examined, so what follows can
        // come only from the disk.
        PreferenceStore store(path());
        EXPECT_TRUE(test::waitFor(store.setString("text", "héllo")));
        EXPECT_TRUE(test::waitFor(store.setBool("flag", true)));
        EXPECT_TRUE(test::waitFor(store.setInt("count", 5)));
        EXPECT_TRUE(test::waitFor(store.setInt("big", std::numeric_limits<std::int64_t>::min())));
        EXPECT_TRUE(test::waitFor(store.setDouble("scale", 1.25)));
        // A whole real is the delicate case: written as 2 instead of 2.0 it would come back as an
        // integer, and getInt("whole") below would then find a value.
        EXPECT_TRUE(test::waitFor(store.setDouble("whole", 2.0)));
        EXPECT_TRUE(test::waitFor(store.setStringList("list", {"a", "b"})));
        EXPECT_TRUE(test::waitFor(store.setStringList("empty", {})));
    }
    const Json file = fileJson();
    EXPECT_TRUE(file["count"].is_number_integer());
    EXPECT_TRUE(file["whole"].is_number_float()) << "a real written as 2.0 must stay a real";

    PreferenceStore reopened(path());
    test::waitFor(reopened.ready());
    EXPECT_EQ(reopened.getString("text"), "héllo");
    EXPECT_EQ(reopened.getBool("flag"), true);
    EXPECT_EQ(reopened.getInt("count"), 5);
    EXPECT_EQ(reopened.getInt("big"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(reopened.getDouble("scale"), 1.25);
    EXPECT_EQ(reopened.getDouble("count"), 5.0) << "an integer reads as a double too";
    EXPECT_EQ(reopened.getInt("whole"), std::nullopt) << "a real is not an integer";
    EXPECT_EQ(reopened.getStringList("list"), (std::vector<std::string>{"a", "b"}));
    // A stored empty list is a value and reads as such, not as absent.
    EXPECT_EQ(reopened.getStringList("empty"), std::vector<std::string>{});
}

TEST_F(PreferenceStoreTest, ValuesOfAnotherTypeReadAsAbsent) {
    // Each member is close to the type it is asked for but not equal to it: a number as text, a
    // real for an integer, a list with one entry that is not a string. 18446744073709551615 is
    // 2^64 - 1, an integer too large for the signed 64 bits of getInt().
    writeFileText(R"({"s": 1, "b": "true", "i": 1.5, "d": "1.0", "l": ["a", 2], "o": {"x": 1},
                      "n": null, "huge": 18446744073709551615})");
    PreferenceStore store(path());
    test::waitFor(store.ready());
    EXPECT_EQ(store.getString("s"), std::nullopt);
    EXPECT_EQ(store.getBool("b"), std::nullopt);
    EXPECT_EQ(store.getInt("i"), std::nullopt);
    EXPECT_EQ(store.getDouble("d"), std::nullopt);
    // One wrong entry makes the whole list absent; the good "a" is not returned on its own.
    EXPECT_EQ(store.getStringList("l"), std::nullopt);
    EXPECT_EQ(store.getStringList("o"), std::nullopt);
    EXPECT_EQ(store.getString("n"), std::nullopt);
    EXPECT_EQ(store.getInt("huge"), std::nullopt);
    EXPECT_EQ(store.getString("missing"), std::nullopt);
    // contains() looks only at whether the key is there, so a stored null counts although no
    // getter gives it a value.
    EXPECT_TRUE(store.contains("n"));
}

TEST_F(PreferenceStoreTest, AMissingFileReadsAsEmptyAndIsCreatedOnTheFirstWrite) {
    PreferenceStore store(path());
    test::waitFor(store.ready());
    EXPECT_TRUE(store.isLoaded());
    EXPECT_FALSE(store.contains("a"));
    EXPECT_TRUE(test::waitFor(store.setString("a", "b")));
    EXPECT_EQ(fileJson(), Json({{"a", "b"}}));
    // Exactly one file means that the write left no temporary file behind.
    EXPECT_EQ(QDir(_dir.filePath(QStringLiteral("prefs"))).entryList(QDir::Files).size(), 1);
}

// A real install key, as this system makes them.
const std::string kKey = "k3Y_ab-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZab";

// A damaged file and the members that must survive it. The install key is left out of kept because
// every row has to yield it and the test checks it by itself.
struct UnreadableCase {
    const char* name;
    QByteArray bytes;
    // What the store still reads from the file.
    Json kept;
};

// Valid JSON whose only trouble is its size: entries are added until the text reaches 2 MiB. The
// theme and the key stand before the filler, so they are found near the start of the file.
QByteArray oversized() {
    QByteArray text = "{\"qx_themeMode\": \"dark\", \"qx_installKey\": \"" + QByteArray::fromStdString(kKey) +
                      "\", \"qx_pinnedTools\": [";
    while (text.size() < 2 * 1024 * 1024) text += "\"tool\", ";
    return text + "\"last\"]}";
}

class UnreadableFileTest : public PreferenceStoreTest, public ::testing::WithParamInterface<UnreadableCase> {
protected:
    // Lists the copies of damaged files by name pattern, which leaves out preferences.json itself.
    QStringList asideFiles() const {
        return QDir(_dir.filePath(QStringLiteral("prefs")))
            .entryList({QStringLiteral("preferences.unreadable-*.json")}, QDir::Files, QDir::Name);
    }
};

// Follows one damaged file through a whole run: load, save, request for the install key, and
// restart. Nothing readable may be lost, and the original bytes must remain available beside the
// new file.
TEST_P(UnreadableFileTest, IsMovedAsideWithReadableValuesAndTheInstallKeyKept) {
    const UnreadableCase& c = GetParam();
    writeFileText(c.bytes);
    {
        auto store = std::make_shared<PreferenceStore>(path());
        test::waitFor(store->ready());
        for (const auto& [key, value] : c.kept.items()) EXPECT_EQ(store->getJson(key), value) << key;
        // A save (an orb drag) and a backend call that asks for the install key.
        EXPECT_TRUE(test::waitFor(store->setDouble("qx_orbX", 12.5)));
        InstallKeyStore keys(store);
        // Equality with kKey shows that the old key was recovered; a newly created one would
        // differ. For the array row this holds although the key is nested and no other value is
        // kept.
        EXPECT_EQ(test::waitFor(keys.getOrCreate()), kKey);
    }
    const QStringList aside = asideFiles();
    // Stops here if there is not exactly one copy, because aside[0] is read next.
    ASSERT_EQ(aside.size(), 1) << aside.join(u',').toStdString();
    QFile moved(_dir.filePath(QStringLiteral("prefs/") + aside[0]));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    // Compared with EXPECT_TRUE so that a failure does not print both byte arrays, one of which
    // exceeds 2 MiB.
    EXPECT_TRUE(moved.readAll() == c.bytes) << "the unreadable file must keep its bytes";

    // The new file must hold the rescued members, the value saved during the run and the install
    // key. Only these are compared, so other members in the file would not fail the test.
    Json expected = c.kept;
    expected["qx_orbX"] = 12.5;
    expected["qx_installKey"] = kKey;
    const Json file = fileJson();
    for (const auto& [key, value] : expected.items()) EXPECT_EQ(file[key], value) << key;

    // Read again, the new file is whole: nothing more is moved aside.
    PreferenceStore reopened(path());
    test::waitFor(reopened.ready());
    EXPECT_EQ(reopened.getString("qx_installKey"), kKey);
    EXPECT_EQ(asideFiles().size(), 1);
}

// The rows break the file in different ways. The truncated one ends inside the number 1., so
// qx_uiScale is not expected back while the members before it are. In the Latin-1 row the escaped
// é survives and the lone byte e9 becomes U+FFFD, giving a slightly changed text instead of a lost
// member.
INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableFileTest,
    ::testing::Values(
        UnreadableCase{"Truncated",
                       "{\"qx_themeMode\": \"dark\", \"qx_pinnedTools\": [\"a\", \"b\"], \"qx_installKey\": \"" +
                           QByteArray::fromStdString(kKey) + "\", \"qx_uiScale\": 1.",
                       {{"qx_themeMode", "dark"}, {"qx_pinnedTools", {"a", "b"}}}},
        UnreadableCase{"OneLatin1Byte",
                       "{\"qx_recentTools\": [\"r\\u00e9sum\xe9\"], \"qx_installKey\": \"" + QByteArray::fromStdString(kKey) +
                           "\", \"qx_themeMode\": \"light\"}",
                       {{"qx_recentTools", {"r\u00e9sum\ufffd"}}, {"qx_themeMode", "light"}}},
        UnreadableCase{"TopLevelArray", "[{\"qx_installKey\": \"" + QByteArray::fromStdString(kKey) + "\"}]",
                       Json::object()},
        UnreadableCase{"LargerThanTheBound", oversized(), {{"qx_themeMode", "dark"}}},
        // Copied whole as a salvaged member, a value this deep overflowed the stack.
        UnreadableCase{"NestedFarPastTheDepthBound",
                       "{\"qx_themeMode\": \"dark\", \"qx_installKey\": \"" + QByteArray::fromStdString(kKey) +
                           "\", \"qx_pinnedTools\": " + QByteArray(100'000, '[') + QByteArray(100'000, ']') + "}",
                       {{"qx_themeMode", "dark"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Keeps a file out of reach of everyone else while it lives: on Windows another program holds it
// open with no sharing (a backup or a virus scanner does exactly this); elsewhere the file loses
// its modes and this thread, even as root, the two capabilities that would open it anyway (they
// come back from the permitted set afterwards).
class FileHeldAway {
public:
    explicit FileHeldAway(const QString& path) : _path(path) {
#ifdef _WIN32
        // A share mode of 0 makes every other attempt to open the file fail until this handle is
        // closed.
        _handle = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                              GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
#else
        // Taking away all modes stops an ordinary owner, but root may still pass through its
        // capabilities, which are lowered next.
        QFile::setPermissions(path, QFileDevice::Permissions());
        // Returning early leaves _lowered false, so the destructor does not write back
        // capabilities that were never read.
        if (syscall(SYS_capget, &_header, _saved) != 0) return;
        // Version 3 of the interface passes capabilities as two 32-bit words, hence the array.
        // Both bits cleared here lie in the first word. Only the effective set changes; the
        // permitted set stays, which is what allows the destructor to raise them again.
        __user_cap_data_struct lowered[2] = {_saved[0], _saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        _lowered = syscall(SYS_capset, &_header, lowered) == 0;
#endif
    }
    ~FileHeldAway() {
#ifdef _WIN32
        if (_handle != INVALID_HANDLE_VALUE) CloseHandle(_handle);
#else
        if (_lowered) syscall(SYS_capset, &_header, _saved);
        // The owner's modes come back so that the test can read the file again afterwards.
        QFile::setPermissions(_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
    }
    // A copy would close the handle or restore the capabilities a second time.
    FileHeldAway(const FileHeldAway&) = delete;
    FileHeldAway& operator=(const FileHeldAway&) = delete;

private:
    QString _path;
#ifdef _WIN32
    HANDLE _handle = INVALID_HANDLE_VALUE;
#else
    // The 0 is the pid field and means the calling thread.
    __user_cap_header_struct _header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct _saved[2]{};
    bool _lowered = false;
#endif
};

// A file another program holds open on Windows, or one not ours to read: it is there, but it will
// not open.
TEST_F(PreferenceStoreTest, AFileThatCannotBeOpenedIsKeptAndNeverWrittenOver) {
    const QByteArray bytes = "{\"qx_themeMode\": \"dark\", \"qx_installKey\": \"" + QByteArray::fromStdString(kKey) + "\"}";
    writeFileText(bytes);
    {
        // The scope matters: the file is released at its end, before the test opens it to compare
        // the bytes.
        const FileHeldAway held(path());
        // Tries the lock out first. Where the file still opens, the situation under test does not
        // exist, so the test is skipped instead of failing.
        if (QFile probe(path()); probe.open(QIODevice::ReadOnly)) GTEST_SKIP() << "this process opens every file";
        auto store = std::make_shared<PreferenceStore>(path());
        test::waitFor(store->ready());
        EXPECT_FALSE(store->contains("qx_themeMode")) << "the defaults serve for this run";
        // The setter reports false because nothing reached the disk. Writing anyway would replace
        // a file whose contents were never read.
        EXPECT_FALSE(test::waitFor(store->setDouble("qx_orbX", 12.5)));
        EXPECT_EQ(store->getDouble("qx_orbX"), 12.5) << "the change lives on in memory";
        InstallKeyStore keys(store);
        EXPECT_THROW(test::waitFor(keys.getOrCreate()), InstallKeyError) << "no key is sent that was not kept";
    }
    QFile kept(path());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll() == bytes) << "the file and its install key must stay as they were";
    // One file means that the original was not moved aside either, unlike a file that opens but
    // cannot be parsed.
    EXPECT_EQ(QDir(_dir.filePath(QStringLiteral("prefs"))).entryList(QDir::Files).size(), 1);
}

// Each round damages the file anew, and the store must find an unused name for the copy even when
// rounds follow within moments. Three copies at the end show that none replaced another. No round
// awaits ready(), so a write alone is enough to load the file and move it aside.
TEST_F(PreferenceStoreTest, AnUnreadableFileNeverOverwritesAnEarlierCopy) {
    for (int round = 0; round < 3; ++round) {
        writeFileText("{\"qx_themeMode\": ");
        PreferenceStore store(path());
        EXPECT_TRUE(test::waitFor(store.setString("a", "b")));
    }
    EXPECT_EQ(QDir(_dir.filePath(QStringLiteral("prefs")))
                  .entryList({QStringLiteral("preferences.unreadable-*")}, QDir::Files)
                  .size(),
              3);
}

TEST_F(PreferenceStoreTest, AWriteThatNeverCommitsLeavesThePreviousFileWhole) {
    {
        PreferenceStore store(path());
        ASSERT_TRUE(test::waitFor(store.setString("qx_installKey", "kept")));
    }
    {
        // A crash mid-write: the new content went to a temporary file that was never renamed.
        QSaveFile interrupted(path());
        ASSERT_TRUE(interrupted.open(QIODevice::WriteOnly));
        // Leaving the scope without commit() discards the temporary file, so the torn text does
        // not reach the real path.
        interrupted.write("{\"qx_installKey\": \"tor");
    }
    // A stray temporary file left beside it by an earlier crash.
    QFile stray(path() + QStringLiteral(".Xq1234"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("{\"qx_installKey\": ");
    stray.close();

    // The new store must read the file at its exact path and ignore the stray neighbour whose name
    // merely begins the same way.
    PreferenceStore store(path());
    test::waitFor(store.ready());
    EXPECT_EQ(store.getString("qx_installKey"), "kept");
}

// The first two tasks are started before either is awaited, so the second request meets a load
// that may still be running and must join it. The count of 1 belongs to the first store; the
// second store is a separate object and loads for itself.
TEST_F(PreferenceStoreTest, ConcurrentFirstLoadsShareOneRead) {
    writeFileText(R"({"a": "1"})");
    PreferenceStore first(path());
    PreferenceStore second(path());
    auto one = first.ready();
    auto two = first.ready();
    auto three = second.ready();
    // The tasks are moved because a QCoro task cannot be copied.
    test::waitFor(std::move(one));
    test::waitFor(std::move(two));
    test::waitFor(std::move(three));
    EXPECT_EQ(first.fileReadCount(), 1);
    EXPECT_EQ(second.getString("a"), "1");
}

// installKeys loads before the theme is written, so its memory does not know qx_themeMode. If its
// own save wrote out that older picture, the theme would vanish. The final file holds both keys,
// which requires a write to change only the keys its store has touched.
TEST_F(PreferenceStoreTest, TwoOwnersOfOneFileNeverOverwriteEachOthersKeys) {
    writeFileText(R"({"qx_installKey": "key"})");
    PreferenceStore installKeys(path());
    PreferenceStore uiPreferences(path());
    test::waitFor(installKeys.ready());
    EXPECT_TRUE(test::waitFor(uiPreferences.setString("qx_themeMode", "dark")));
    EXPECT_TRUE(test::waitFor(installKeys.setString("qx_installKey", "key2")));
    EXPECT_EQ(fileJson(), Json({{"qx_installKey", "key2"}, {"qx_themeMode", "dark"}}));
}

TEST_F(PreferenceStoreTest, ValuesSetBeforeTheLoadAreLaidOverTheFile) {
    writeFileText(R"({"a": "old", "b": "kept", "c": "gone"})");
    PreferenceStore store(path());
    // Neither change waits for ready(), so both are made while the file's old values may still be
    // unread. The load must then not bring back "old", and the removal of c has to be remembered
    // like a set value, or "gone" would return from the file.
    auto setA = store.setString("a", "new");
    auto removeC = store.remove("c");
    EXPECT_EQ(store.getString("a"), "new") << "readers see a change at once";
    EXPECT_TRUE(test::waitFor(std::move(setA)));
    EXPECT_TRUE(test::waitFor(std::move(removeC)));
    test::waitFor(store.ready());
    EXPECT_EQ(store.getString("a"), "new");
    EXPECT_EQ(store.getString("b"), "kept");
    EXPECT_FALSE(store.contains("c"));
    EXPECT_EQ(fileJson(), Json({{"a", "new"}, {"b", "kept"}}));
}

// JSON has no form for NaN or infinity, and its text must be valid UTF-8, which neither ff fe nor
// a lone c3 is. Such a value is refused before it touches memory: x stays 1.5 and y and z do not
// appear. This differs from a failed write, where the new value stays in memory.
TEST_F(PreferenceStoreTest, ValuesJsonCannotHoldAreRefusedAndChangeNothing) {
    PreferenceStore store(path());
    ASSERT_TRUE(test::waitFor(store.setDouble("x", 1.5)));
    EXPECT_FALSE(test::waitFor(store.setDouble("x", std::nan(""))));
    EXPECT_FALSE(test::waitFor(store.setDouble("x", std::numeric_limits<double>::infinity())));
    EXPECT_FALSE(test::waitFor(store.setString("y", std::string("\xff\xfe", 2))));
    EXPECT_FALSE(test::waitFor(store.setStringList("z", {"ok", std::string("\xc3", 1)})));
    EXPECT_EQ(store.getDouble("x"), 1.5);
    EXPECT_FALSE(store.contains("y"));
    EXPECT_FALSE(store.contains("z"));
    // Later writes are not poisoned by the refused ones.
    EXPECT_TRUE(test::waitFor(store.setString("w", "fine")));
    EXPECT_EQ(fileJson(), Json({{"x", 1.5}, {"w", "fine"}}));
}

TEST_F(PreferenceStoreTest, AFailedWriteReportsFalseAndKeepsTheValueInMemory) {
    // The folder cannot be made: a plain file stands where it should be.
    QFile blocker(_dir.filePath(QStringLiteral("prefs")));
    // Opening for writing creates the plain file, so making a folder of the same name must fail on
    // every system, whatever the user's rights.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PreferenceStore store(path());
    // False here means not saved, yet the value remains readable for the rest of the run, as the
    // next line checks.
    EXPECT_FALSE(test::waitFor(store.setString("a", "b")));
    EXPECT_EQ(store.getString("a"), "b");
}

}  // namespace
}  // namespace quillon
