// The per-user preference file: one JSON object under the application-data folder, shared by the
// UI preferences and the install key.
//
// Owner: the provider container (one instance a file is enough; instances that name the same
// file, copies included, share one in-memory copy, so two owners can never overwrite each
// other's keys with a stale snapshot). Thread: UI thread only.
//
// The file is small, so it is read once, in one step, by the first `ready()`; every later caller
// finds it loaded. A file that exists but cannot be read (not JSON, not UTF-8, not an object, or
// larger than kMaxFileBytes) is never written over: the members that can still be read are kept
// (a broken-off object keeps its whole members; bytes that are not UTF-8 become U+FFFD; a larger
// file is read up to the bound), its install key is searched for by text when the members did
// not hold it, and the file is renamed beside itself to
// "<name>.unreadable-<yyyyMMdd-HHmmss>[-n].<suffix>" before the first write. When it cannot be
// renamed, every write fails instead. A file that is there but cannot be opened at all (held
// open by another program, not ours to read) reads as empty for this run and every write fails,
// so it is never replaced. Each setter changes the in-memory copy at once (readers see it immediately,
// even before the load) and then writes the whole file through QSaveFile, so a crash mid-write
// leaves the previous file whole. Values set before the load are laid over what the file held.
// Values keep their JSON type: integers stay integers, reals stay reals.
#pragma once

#include "app/core/kit/json.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

class PreferenceStore {
public:
    // A preference file is a few hundred bytes; anything past this is not parsed on the UI
    // thread.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    explicit PreferenceStore(QString filePath = defaultFilePath());
    ~PreferenceStore();

    // QStandardPaths::AppDataLocation + "/preferences.json".
    static QString defaultFilePath();

    // Loads once; concurrent callers share the one load. Never throws: a missing file reads as
    // empty, a damaged one as what could be salvaged from it, one that cannot be opened as empty.
    QCoro::Task<> ready();
    bool isLoaded() const;
    QString filePath() const;

    // Absent, or a value of another JSON type: nullopt.
    std::optional<std::string> getString(const std::string& key) const;
    std::optional<bool> getBool(const std::string& key) const;
    std::optional<std::int64_t> getInt(const std::string& key) const;
    // An integer or a real.
    std::optional<double> getDouble(const std::string& key) const;
    // An array whose every item is a text.
    std::optional<std::vector<std::string>> getStringList(const std::string& key) const;
    // Whether the key holds anything at all (of any type).
    bool contains(const std::string& key) const;
    // The stored value as it is, for callers that must tell "absent" from "another type".
    std::optional<Json> getJson(const std::string& key) const;

    // Each writes the whole file atomically and yields false when the write failed; the
    // in-memory value keeps the change either way. A value JSON cannot hold (text that is not
    // UTF-8, a real that is not finite) changes nothing and yields false.
    QCoro::Task<bool> setString(const std::string& key, std::string value);
    QCoro::Task<bool> setBool(const std::string& key, bool value);
    QCoro::Task<bool> setInt(const std::string& key, std::int64_t value);
    QCoro::Task<bool> setDouble(const std::string& key, double value);
    QCoro::Task<bool> setStringList(const std::string& key, std::vector<std::string> value);
    QCoro::Task<bool> remove(const std::string& key);

    // How many times the file has been read by this instance's shared copy (for tests).
    int fileReadCount() const;

    struct Shared;

private:
    QCoro::Task<bool> _put(std::string key, std::optional<Json> value);

    std::shared_ptr<Shared> _shared;
};

}  // namespace quillon
