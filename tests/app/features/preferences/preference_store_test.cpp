#include "app/features/preferences/preference_store.h"

#include "tests/support/qt_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>

namespace quillon {
namespace {


class PreferenceStoreTest : public ::testing::Test {
protected:
    QString path() const { return _dir.filePath(QStringLiteral("prefs/preferences.json")); }

    void writeFileText(const QByteArray& text) {
        QDir().mkpath(_dir.filePath(QStringLiteral("prefs")));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    Json fileJson() const {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly)) return Json();
        return parseJson(file.readAll());
    }

    QTemporaryDir _dir;
};

TEST_F(PreferenceStoreTest, ValuesSurviveARestartWithTheirJsonTypes) {
    {
        PreferenceStore store(path());
        EXPECT_TRUE(test::waitFor(store.setString("text", "héllo")));
        EXPECT_TRUE(test::waitFor(store.setBool("flag", true)));
        EXPECT_TRUE(test::waitFor(store.setInt("count", 5)));
        EXPECT_TRUE(test::waitFor(store.setInt("big", std::numeric_limits<std::int64_t>::min())));
        EXPECT_TRUE(test::waitFor(store.setDouble("scale", 1.25)));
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
    EXPECT_EQ(reopened.getStringList("empty"), std::vector<std::string>{});
}

TEST_F(PreferenceStoreTest, ValuesOfAnotherTypeReadAsAbsent) {
    writeFileText(R"({"s": 1, "b": "true", "i": 1.5, "d": "1.0", "l": ["a", 2], "o": {"x": 1},
                      "n": null, "huge": 18446744073709551615})");
    PreferenceStore store(path());
    test::waitFor(store.ready());
    EXPECT_EQ(store.getString("s"), std::nullopt);
    EXPECT_EQ(store.getBool("b"), std::nullopt);
    EXPECT_EQ(store.getInt("i"), std::nullopt);
    EXPECT_EQ(store.getDouble("d"), std::nullopt);
    EXPECT_EQ(store.getStringList("l"), std::nullopt);
    EXPECT_EQ(store.getStringList("o"), std::nullopt);
    EXPECT_EQ(store.getString("n"), std::nullopt);
    EXPECT_EQ(store.getInt("huge"), std::nullopt);
    EXPECT_EQ(store.getString("missing"), std::nullopt);
    EXPECT_TRUE(store.contains("n"));
}

TEST_F(PreferenceStoreTest, MissingOrDamagedFilesReadAsEmpty) {
    for (const QByteArray& text : {QByteArray(), QByteArray("{not json"), QByteArray("[1, 2]"),
                                   QByteArray("\"text\""), QByteArray("{\"a\": \"\xff\"}")}) {
        SCOPED_TRACE(text.toStdString());
        QFile::remove(path());
        if (!text.isNull()) writeFileText(text);
        PreferenceStore store(path());
        test::waitFor(store.ready());
        EXPECT_TRUE(store.isLoaded());
        EXPECT_FALSE(store.contains("a"));
        // The store still works on top of a damaged file.
        EXPECT_TRUE(test::waitFor(store.setString("a", "b")));
        EXPECT_EQ(fileJson(), Json({{"a", "b"}}));
    }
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
        interrupted.write("{\"qx_installKey\": \"tor");
    }
    // A stray temporary file left beside it by an earlier crash.
    QFile stray(path() + QStringLiteral(".Xq1234"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("{\"qx_installKey\": ");
    stray.close();

    PreferenceStore store(path());
    test::waitFor(store.ready());
    EXPECT_EQ(store.getString("qx_installKey"), "kept");
}

TEST_F(PreferenceStoreTest, ConcurrentFirstLoadsShareOneRead) {
    writeFileText(R"({"a": "1"})");
    PreferenceStore first(path());
    PreferenceStore second(path());
    auto one = first.ready();
    auto two = first.ready();
    auto three = second.ready();
    test::waitFor(std::move(one));
    test::waitFor(std::move(two));
    test::waitFor(std::move(three));
    EXPECT_EQ(first.fileReadCount(), 1);
    EXPECT_EQ(second.getString("a"), "1");
}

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
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PreferenceStore store(path());
    EXPECT_FALSE(test::waitFor(store.setString("a", "b")));
    EXPECT_EQ(store.getString("a"), "b");
}

}  // namespace
}  // namespace quillon
