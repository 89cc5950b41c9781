/*
 * Keeps preferences as one JSON object in memory and writes the whole object back to its file on
 * every accepted change. Stores opened on the same path share one copy, so a value set through one
 * is seen at once by the others. The file is read at most once per copy, by ready() or by the
 * first accepted change; until then the getters find nothing from it. The setters and remove() go
 * through _put, which checks the value, updates memory, merges in the file if needed and then
 * saves.
 */
#include "app/features/preferences/preference_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <map>
#include <set>

namespace quillon {

// What the stores on one file have in common. The path is absolute and is also the key in the
// table of copies. The loaded flag turns true after the first read even if the file was missing or
// damaged, so the read is not repeated.
struct PreferenceStore::Shared {
    QString path;
    Json values = Json::object();
    bool loaded = false;
    int readCount = 0;
    // Keys changed before the file was read: the file's values for them are stale.
    std::set<std::string> changedBeforeLoad;
};

namespace {

// Instances on one file share one copy; weak so the copy ends with its last instance. Only the
// UI thread creates stores, so the table needs no lock.
std::map<QString, std::weak_ptr<PreferenceStore::Shared>>& sharedCopies() {
    static std::map<QString, std::weak_ptr<PreferenceStore::Shared>> copies;
    return copies;
}

std::shared_ptr<PreferenceStore::Shared> sharedCopyFor(const QString& filePath) {
    // Made absolute so that a relative and a full name of one file find the same copy; symbolic
    // links are not resolved.
    const QString key = QFileInfo(filePath).absoluteFilePath();
    auto& copies = sharedCopies();
    for (auto it = copies.begin(); it != copies.end();) {
        it = it->second.expired() ? copies.erase(it) : std::next(it);
    }
    // For a new path the subscript inserts an empty weak_ptr, whose lock() gives null; the
    // assignment below then fills it.
    if (auto existing = copies[key].lock()) {
        return existing;
    }
    auto created = std::make_shared<PreferenceStore::Shared>();
    created->path = key;
    copies[key] = created;
    return created;
}

// A file that is missing, unreadable, malformed or not an object at the top reads as no
// preferences, so the caller has no error to handle.
Json readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Json::object();
    }
    try {
        Json parsed = parseJson(file.readAll());
        return parsed.is_object() ? parsed : Json::object();
    } catch (const std::exception&) {
        return Json::object();
    }
}

void loadNow(PreferenceStore::Shared& shared) {
    if (shared.loaded) {
        return;
    }
    Json fromFile = readFile(shared.path);
    ++shared.readCount;
    // Example: the file holds a = 1 and b = 2, and a was set to 5 before the read. Memory holds
    // only a = 5, so the merge gives a = 5 and b = 2. A changed key that memory lacks was removed,
    // so it is erased from the file's values too.
    for (const auto& key : shared.changedBeforeLoad) {
        if (auto it = shared.values.find(key); it != shared.values.end()) {
            fromFile[key] = *it;
        } else {
            fromFile.erase(key);
        }
    }
    shared.changedBeforeLoad.clear();
    shared.values = std::move(fromFile);
    shared.loaded = true;
}

bool writeFile(const QString& path, const Json& values) {
    std::string text;
    try {
        text = values.dump(2);
    } catch (const std::exception&) {
        return false;
    }
    text += '\n';
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failure
    // part-way leaves the old preferences in place. It does not create folders, hence mkpath
    // above.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const auto size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Whether the value can be written as JSON text (strings must be UTF-8).
bool serialisable(const Json& value) {
    try {
        (void)value.dump();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

PreferenceStore::PreferenceStore(QString filePath) : _shared(sharedCopyFor(filePath)) {}

PreferenceStore::~PreferenceStore() = default;

QString PreferenceStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/preferences.json");
}

// Has no suspension point: the file is read inside the call, on the caller's thread. Later calls
// find the copy loaded and do nothing.
QCoro::Task<> PreferenceStore::ready() {
    loadNow(*_shared);
    co_return;
}

bool PreferenceStore::isLoaded() const { return _shared->loaded; }

QString PreferenceStore::filePath() const { return _shared->path; }

int PreferenceStore::fileReadCount() const { return _shared->readCount; }

bool PreferenceStore::contains(const std::string& key) const {
    return _shared->values.contains(key);
}

std::optional<Json> PreferenceStore::getJson(const std::string& key) const {
    const auto it = _shared->values.find(key);
    if (it == _shared->values.end()) {
        return std::nullopt;
    }
    return *it;
}

std::optional<std::string> PreferenceStore::getString(const std::string& key) const {
    const auto it = _shared->values.find(key);
    if (it == _shared->values.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

std::optional<bool> PreferenceStore::getBool(const std::string& key) const {
    const auto it = _shared->values.find(key);
    if (it == _shared->values.end() || !it->is_boolean()) {
        return std::nullopt;
    }
    return it->get<bool>();
}

std::optional<std::int64_t> PreferenceStore::getInt(const std::string& key) const {
    const auto it = _shared->values.find(key);
    if (it == _shared->values.end()) {
        return std::nullopt;
    }
    // Unsigned numbers also pass is_number_integer(), so they are tested first; otherwise
    // 9223372036854775808 would wrap to a negative value. A float such as 3.0 gives nothing.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(INT64_MAX)) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(value);
    }
    if (it->is_number_integer()) {
        return it->get<std::int64_t>();
    }
    return std::nullopt;
}

// Integers are accepted too: a stored 2 is read as 2.0.
std::optional<double> PreferenceStore::getDouble(const std::string& key) const {
    const auto it = _shared->values.find(key);
    if (it == _shared->values.end() || !it->is_number()) {
        return std::nullopt;
    }
    return it->get<double>();
}

std::optional<std::vector<std::string>> PreferenceStore::getStringList(const std::string& key) const {
    const auto it = _shared->values.find(key);
    if (it == _shared->values.end() || !it->is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> items;
    items.reserve(it->size());
    // One item that is not text rejects the whole list rather than being skipped; an empty array
    // gives an empty list.
    for (const auto& item : *it) {
        if (!item.is_string()) {
            return std::nullopt;
        }
        items.push_back(item.get<std::string>());
    }
    return items;
}

QCoro::Task<bool> PreferenceStore::_put(std::string key, std::optional<Json> value) {
    // The coroutine keeps the shared copy alive, so it may finish after this instance is gone.
    auto shared = _shared;
    if (value && ((value->is_number_float() && !std::isfinite(value->get<double>())) ||
                  !serialisable(*value))) {
        // JSON has no NaN or infinity (writing one would store null and report success), and
        // text that is not UTF-8 would make every later write of the file fail.
        co_return false;
    }
    if (value) {
        shared->values[key] = std::move(*value);
    } else {
        shared->values.erase(key);
    }
    // The key must be noted before loadNow, which would otherwise let the file's older value
    // replace the one just set.
    if (!shared->loaded) {
        shared->changedBeforeLoad.insert(key);
    }
    // The write replaces the file whole, so the stored values must be merged in first; saving only
    // this key would lose the others.
    loadNow(*shared);
    co_return writeFile(shared->path, shared->values);
}

QCoro::Task<bool> PreferenceStore::setString(const std::string& key, std::string value) {
    // _put takes its key by value, so the caller's string need not outlive the call even if the
    // task does.
    return _put(key, Json(std::move(value)));
}

QCoro::Task<bool> PreferenceStore::setBool(const std::string& key, bool value) {
    return _put(key, Json(value));
}

QCoro::Task<bool> PreferenceStore::setInt(const std::string& key, std::int64_t value) {
    return _put(key, Json(value));
}

QCoro::Task<bool> PreferenceStore::setDouble(const std::string& key, double value) {
    return _put(key, Json(value));
}

QCoro::Task<bool> PreferenceStore::setStringList(const std::string& key, std::vector<std::string> value) {
    Json list = Json::array();
    for (auto& item : value) {
        list.push_back(std::move(item));
    }
    return _put(key, std::move(list));
}

QCoro::Task<bool> PreferenceStore::remove(const std::string& key) {
    return _put(key, std::nullopt);
}

}  // namespace quillon
