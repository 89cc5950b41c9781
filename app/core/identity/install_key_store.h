// InstallKeyStore: the random key that identifies this installation to the backend.
//
// The key is made once (32 random bytes from the system's secure source, base64url without
// padding: 43 characters), kept in the preference file under "qx_installKey" and cached in
// memory. A stored value that is not a valid key is replaced, never sent. Callers that overlap
// the very first creation share that one creation, so an installation never mints two keys and
// sends them to the backend side by side.
//
// Owner: the provider container (installKeyStoreProvider), shared by the backend client and the
// meeting recorder. UI thread only. The key is a credential: it is never logged or shown.
#pragma once

#include "app/core/api/api_exception.h"
#include "app/core/api/pending_result.h"
#include "app/core/kit/liveness.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

class PreferenceStore;

inline constexpr char kPreferencesNotSavedMessage[] =
    "The preferences could not be saved, so nothing was sent to the backend. If another program "
    "has the preference file open, close it and start Quillon AI again.";

// The key could not be stored; no request is sent with a key that was not kept. It fails the
// backend call that asked for the key, so it is one of that call's failures: every view that
// shows a failed call's message says the preferences could not be saved.
class InstallKeyError : public ApiException {
public:
    InstallKeyError() : ApiException(kPreferencesNotSavedMessage) {}
};

class InstallKeyStore {
public:
    static constexpr const char* kPreferenceKey = "qx_installKey";

    // Without a store, the default preference file is opened on first use.
    explicit InstallKeyStore(std::shared_ptr<PreferenceStore> prefs = nullptr);
    ~InstallKeyStore();
    InstallKeyStore(const InstallKeyStore&) = delete;
    InstallKeyStore& operator=(const InstallKeyStore&) = delete;

    // The installation's key; throws InstallKeyError when a new key could not be stored.
    QCoro::Task<std::string> getOrCreate();

    static std::string createInstallKey();
    // 43 to 128 characters of A-Z, a-z, 0-9, "_" and "-".
    static bool isInstallKey(std::string_view text);

private:
    static QCoro::Task<std::string> readOrCreate(std::shared_ptr<PreferenceStore> prefs);

    std::shared_ptr<PreferenceStore> _prefs;
    std::optional<std::string> _cached;
    std::shared_ptr<PendingResult<std::string>> _pending;
    Liveness _life;
};

}  // namespace quillon
