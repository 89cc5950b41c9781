// The install key against a real preference file in a temporary folder.
#include "app/core/api/api_exception.h"
#include "app/core/identity/install_key_store.h"

#include "app/core/kit/async.h"
#include "app/core/kit/json.h"
#include "app/core/preferences/preference_store.h"
#include "tests/support/qt_test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quillon {
namespace {

// Runs the event loop until the task has ended and returns its result; an exception from the task
// comes out here, which the failure test relies on.
template <typename T>
T settle(QCoro::Task<T> task) {
    return test::waitFor(std::move(task));
}

class InstallKeyStoreTest : public ::testing::Test {
protected:
    QString path() const { return folder.filePath("preferences.json"); }

    // What a fresh start of the application would find in the file.
    std::optional<std::string> keyOnDisk() const {
        // The file is read directly and not through a PreferenceStore, so a value held only in
        // memory cannot pass for a saved one. No file gives nullopt.
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        const Json prefs = parseJson(file.readAll());
        return optString(prefs, InstallKeyStore::kPreferenceKey);
    }

    // Writes through the preference store, which does not check the form of a key, so invalid
    // values can be planted as well. The store is gone when this returns, and the test opens its
    // own on the same file.
    void storeRaw(const std::string& value) {
        PreferenceStore prefs(path());
        ASSERT_TRUE(settle(prefs.setString(InstallKeyStore::kPreferenceKey, value)));
    }

    QTemporaryDir folder;
};

TEST_F(InstallKeyStoreTest, ANewKeyIs43Base64UrlCharactersAndIsPersisted) {
    InstallKeyStore store(std::make_shared<PreferenceStore>(path()));
    const std::string key = settle(store.getOrCreate());
    EXPECT_EQ(key.size(), 43u);
    EXPECT_TRUE(InstallKeyStore::isInstallKey(key));
    EXPECT_EQ(keyOnDisk(), key);
    EXPECT_EQ(settle(store.getOrCreate()), key);
    // A second call that moved the cached key out would still return it correctly; only this third
    // call would find it gone.
    EXPECT_EQ(settle(store.getOrCreate()), key) << "the cache must survive being returned";
}

TEST_F(InstallKeyStoreTest, AValidStoredKeyIsKept) {
    // 128 characters is the longest key accepted; the next test has 129 refused.
    const std::string stored(128, 'k');
    storeRaw(stored);
    InstallKeyStore store(std::make_shared<PreferenceStore>(path()));
    EXPECT_EQ(settle(store.getOrCreate()), stored);
}

// The first two values miss the length range of 43 to 128 by one. The others have a valid length
// of 43 but contain characters outside the base64url alphabet, so only the character check can
// refuse them.
TEST_F(InstallKeyStoreTest, AnInvalidStoredValueIsReplaced) {
    for (const std::string& bad :
         {std::string(42, 'a'), std::string(129, 'a'), std::string(42, 'a') + "=",
          std::string(42, 'a') + "+", std::string(42, 'a') + "/", std::string(43, ' ')}) {
        storeRaw(bad);
        // Each pass needs a new store, since the previous one has its key cached and would not
        // look at the file again.
        InstallKeyStore store(std::make_shared<PreferenceStore>(path()));
        const std::string key = settle(store.getOrCreate());
        EXPECT_NE(key, bad);
        EXPECT_EQ(key.size(), 43u);
        EXPECT_EQ(keyOnDisk(), key);
    }
}

TEST_F(InstallKeyStoreTest, TwoStartsOnTheSameFileShareTheKey) {
    std::string first;
    {
        InstallKeyStore store(std::make_shared<PreferenceStore>(path()));
        first = settle(store.getOrCreate());
    }
    InstallKeyStore again(std::make_shared<PreferenceStore>(path()));
    EXPECT_EQ(settle(again.getOrCreate()), first);
}

TEST_F(InstallKeyStoreTest, ConcurrentFirstCallersShareOneCreation) {
    InstallKeyStore store(std::make_shared<PreferenceStore>(path()));
    std::vector<std::string> keys;
    // The closure has a name because a coroutine reaches its captures through the closure object;
    // a temporary one would be gone when the task resumes.
    auto call = [&]() -> QCoro::Task<> { keys.push_back(co_await store.getOrCreate()); };
    // No call is awaited before the next one starts, so the later callers can arrive while the
    // first key is still being created.
    for (int i = 0; i < 5; ++i) runDetached(call());
    ASSERT_TRUE(test::waitUntil([&] { return keys.size() == 5; }));
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 1u);
    EXPECT_EQ(keyOnDisk(), keys.front());
}

TEST_F(InstallKeyStoreTest, AKeyThatCannotBeWrittenFailsTheCall) {
    // An ordinary file stands where the preference path needs a folder, so the write fails
    // whatever rights the user has.
    QFile blocker(folder.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    InstallKeyStore store(std::make_shared<PreferenceStore>(folder.filePath("file/preferences.json")));
    EXPECT_THROW(settle(store.getOrCreate()), InstallKeyError);
    // It fails the backend call that asked for the key, in the words every view shows for one.
    try {
        // The second call on the same store must fail too: a key that could not be saved may not
        // be handed out from memory later.
        settle(store.getOrCreate());
        ADD_FAILURE() << "the key was not kept";
    } catch (const ApiException& failed) {
        EXPECT_EQ(failed.message(), kPreferencesNotSavedMessage);
        EXPECT_EQ(failed.statusCode(), std::nullopt) << "no request was sent";
    }
}

TEST(InstallKey, CreatedKeysAreUnpaddedBase64UrlAndDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string key = InstallKeyStore::createInstallKey();
        // 43 characters of 6 bits each carry 258 bits, enough for 32 bytes without padding.
        ASSERT_EQ(key.size(), 43u);
        EXPECT_EQ(key.find_first_of("=+/"), std::string::npos) << key;
        EXPECT_TRUE(InstallKeyStore::isInstallKey(key));
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(InstallKey, PatternIsTheWholeText) {
    const std::string ok(43, 'A');
    EXPECT_TRUE(InstallKeyStore::isInstallKey(ok));
    // The six leading characters cover each group of the alphabet, and 6 + 37 gives the minimum
    // length of 43.
    EXPECT_TRUE(InstallKeyStore::isInstallKey("aZ09_-" + std::string(37, 'x')));
    // In some regular expression dialects an end anchor also matches before a final line break,
    // which would let this text through.
    EXPECT_FALSE(InstallKeyStore::isInstallKey(ok + "\n"));
    EXPECT_FALSE(InstallKeyStore::isInstallKey(" " + ok));
    // In UTF-8 the accented letter takes two bytes, so the text is 44 bytes long and the length
    // check alone would accept it.
    EXPECT_FALSE(InstallKeyStore::isInstallKey(std::string(42, 'A') + "é"));
    EXPECT_FALSE(InstallKeyStore::isInstallKey(""));
}

}  // namespace
}  // namespace quillon
