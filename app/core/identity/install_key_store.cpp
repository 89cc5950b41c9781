#include "app/core/identity/install_key_store.h"

#include "app/core/preferences/preference_store.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <array>

namespace quillon {

namespace {
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kMinKeyLength = 43;
constexpr std::size_t kMaxKeyLength = 128;
}  // namespace

InstallKeyStore::InstallKeyStore(std::shared_ptr<PreferenceStore> prefs)
    : _prefs(std::move(prefs)) {}

InstallKeyStore::~InstallKeyStore() = default;

bool InstallKeyStore::isInstallKey(std::string_view text) {
    if (text.size() < kMinKeyLength || text.size() > kMaxKeyLength) return false;
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string InstallKeyStore::createInstallKey() {
    // The system generator draws from the operating system's secure source.
    std::array<quint32, kKeyBytes / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()),
                           static_cast<qsizetype>(kKeyBytes));
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

QCoro::Task<std::string> InstallKeyStore::readOrCreate(std::shared_ptr<PreferenceStore> prefs) {
    co_await prefs->ready();
    if (auto stored = prefs->getString(kPreferenceKey); stored && isInstallKey(*stored)) {
        co_return *stored;
    }
    std::string key = createInstallKey();
    if (!co_await prefs->setString(kPreferenceKey, key)) {
        // The store keeps a failed value in memory; a later call must not find and send it.
        co_await prefs->remove(kPreferenceKey);
        throw InstallKeyError();
    }
    co_return key;
}

QCoro::Task<std::string> InstallKeyStore::getOrCreate() {
    // A copy on purpose: QCoro 0.8 moves from an lvalue given to co_return, which would empty
    // the cache.
    if (_cached) co_return std::string(*_cached);
    if (!_prefs) _prefs = std::make_shared<PreferenceStore>();
    // The first caller starts the one creation; everyone who comes before it ends joins it.
    if (!_pending) _pending = PendingResult<std::string>::start(readOrCreate(_prefs));
    auto pending = _pending;
    const auto life = _life.token();
    std::optional<std::string> key;
    std::exception_ptr error;
    try {
        auto wait = pending->wait();
        key = co_await wait;
    } catch (...) {
        error = std::current_exception();
    }
    if (life.alive() && _pending == pending) {
        // A failed creation is forgotten, so the next call tries again.
        _pending.reset();
        if (key) _cached = key;
    }
    if (error) std::rethrow_exception(error);
    co_return *key;
}

}  // namespace quillon
