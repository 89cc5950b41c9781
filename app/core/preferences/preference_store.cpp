#include "app/core/preferences/preference_store.h"

#include "app/core/identity/install_key_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <map>
#include <set>

namespace quillon {

struct PreferenceStore::Shared {
    QString path;
    Json values = Json::object();
    bool loaded = false;
    int readCount = 0;
    // Keys changed before the file was read: the file's values for them are stale.
    std::set<std::string> changedBeforeLoad;
    // An unreadable file that could not be moved aside is never written over.
    bool writesRefused = false;
};

namespace {

// Instances on one file share one copy; weak so the copy ends with its last instance. Only the
// UI thread creates stores, so the table needs no lock.
std::map<QString, std::weak_ptr<PreferenceStore::Shared>>& sharedCopies() {
    static std::map<QString, std::weak_ptr<PreferenceStore::Shared>> copies;
    return copies;
}

std::shared_ptr<PreferenceStore::Shared> sharedCopyFor(const QString& filePath) {
    const QString key = QFileInfo(filePath).absoluteFilePath();
    auto& copies = sharedCopies();
    for (auto it = copies.begin(); it != copies.end();) {
        it = it->second.expired() ? copies.erase(it) : std::next(it);
    }
    if (auto existing = copies[key].lock()) {
        return existing;
    }
    auto created = std::make_shared<PreferenceStore::Shared>();
    created->path = key;
    copies[key] = created;
    return created;
}

// The members of a top-level object that were whole before the text broke off (a truncated file)
// or, for text that is not an object at all, none. Bytes that are not UTF-8 (a file saved as
// Latin-1 by hand) have been replaced before, so one such byte costs at most its own character.
Json salvagedMembers(const QByteArray& text) {
    Json members = Json::object();
    bool topIsObject = false;
    std::string key;
    const Json::parser_callback_t keepWholeMembers = [&](int depth, Json::parse_event_t event,
                                                         Json& parsed) {
        if (depth == 0 && event == Json::parse_event_t::object_start) topIsObject = true;
        if (topIsObject && depth == 1) {
            if (event == Json::parse_event_t::key) {
                key = parsed.get<std::string>();
            } else if (event == Json::parse_event_t::value ||
                       event == Json::parse_event_t::object_end ||
                       event == Json::parse_event_t::array_end) {
                members[key] = parsed;
            }
        }
        return true;
    };
    try {
        // Bounded in depth like every other parse: a member nested past it fails here, before a
        // copy of it could recurse that deep.
        const Json whole =
            parseJson(std::string_view(text.constData(), size_t(text.size())), keepWholeMembers);
        if (whole.is_object()) return whole;
    } catch (const std::exception&) {
        // Whatever was whole before the failure has been kept.
    }
    return members;
}

// The install key of a file whose JSON cannot be read, found by its text alone: the one value
// that cannot be made again without the backend seeing a new installation. The file is read in
// pieces, so its size costs time but never memory.
std::optional<std::string> scannedInstallKey(QFile& file) {
    static const QByteArray kMarker = QByteArray("\"") + InstallKeyStore::kPreferenceKey + "\"";
    constexpr qint64 kPieceBytes = 256 * 1024;
    // Enough of the previous piece to hold a marker and a key cut by the piece boundary.
    constexpr qsizetype kOverlapBytes = 256;
    std::optional<std::string> found;
    QByteArray window;
    file.seek(0);
    while (!file.atEnd()) {
        window += file.read(kPieceBytes);
        for (qsizetype at = window.indexOf(kMarker); at >= 0; at = window.indexOf(kMarker, at + 1)) {
            qsizetype i = at + kMarker.size();
            while (i < window.size() && (window[i] == ' ' || window[i] == '\t' || window[i] == '\r' ||
                                         window[i] == '\n' || window[i] == ':')) {
                ++i;
            }
            if (i >= window.size() || window[i] != '"') continue;
            const qsizetype end = window.indexOf('"', i + 1);
            if (end < 0) continue;
            const std::string candidate = window.mid(i + 1, end - i - 1).toStdString();
            // The last one wins, as it would for a parser reading the same text.
            if (InstallKeyStore::isInstallKey(candidate)) found = candidate;
        }
        if (window.size() > kOverlapBytes) window = window.right(kOverlapBytes);
    }
    return found;
}

// A new name for a file that cannot be read, beside it: "preferences.unreadable-<time>.json",
// with "-2", "-3"… added when that name is taken, so an earlier copy is never overwritten.
bool moveAside(const QString& path) {
    const QFileInfo info(path);
    const QString stem = info.completeBaseName() + QStringLiteral(".unreadable-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString name = stem + (attempt == 1 ? QString() : QStringLiteral("-%1").arg(attempt)) + suffix;
        const QString target = info.dir().filePath(name);
        // QFile::rename never replaces an existing file.
        if (!QFileInfo::exists(target) && QFile::rename(path, target)) return true;
    }
    return false;
}

struct FileRead {
    Json values = Json::object();
    // The file is there but could not be opened, or could not be moved aside: writing over it
    // would lose it.
    bool keepOff = false;
};

FileRead readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // No file is a first start. A file that is there but will not open (held open by a backup
        // or a virus scanner on Windows, not ours to read) keeps its values out of reach for this
        // run: the defaults serve, and a write would replace the install key it holds.
        return {Json::object(), QFileInfo::exists(path)};
    }
    const qint64 size = file.size();
    if (size <= PreferenceStore::kMaxFileBytes) {
        const QByteArray text = file.readAll();
        try {
            Json parsed = parseJson(text);
            if (parsed.is_object()) return {std::move(parsed), false};
        } catch (const std::exception&) {
        }
    }
    // Unreadable: keep what can still be read, then move the file aside before anything new is
    // written over it. An oversized file is parsed no further than the bound.
    file.seek(0);
    const QByteArray head = file.read(PreferenceStore::kMaxFileBytes);
    FileRead result{salvagedMembers(QString::fromUtf8(head).toUtf8()), false};
    const std::string installKey = InstallKeyStore::kPreferenceKey;
    const auto stored = result.values.find(installKey);
    if (stored == result.values.end() || !stored->is_string() ||
        !InstallKeyStore::isInstallKey(stored->get<std::string>())) {
        if (auto key = scannedInstallKey(file)) result.values[installKey] = *key;
    }
    file.close();
    result.keepOff = !moveAside(path);
    return result;
}

void loadNow(PreferenceStore::Shared& shared) {
    if (shared.loaded) {
        return;
    }
    FileRead read = readFile(shared.path);
    Json fromFile = std::move(read.values);
    shared.writesRefused = read.keepOff;
    ++shared.readCount;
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
    if (!shared->loaded) {
        shared->changedBeforeLoad.insert(key);
    }
    loadNow(*shared);
    if (shared->writesRefused) co_return false;
    co_return writeFile(shared->path, shared->values);
}

QCoro::Task<bool> PreferenceStore::setString(const std::string& key, std::string value) {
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
