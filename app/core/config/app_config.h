// AppConfig: the build-time settings of the backend client.
//
// `baseUrl` is the backend's scheme, host and optional port without a trailing "/", fixed when
// the system is built (API_BASE_URL, else the hosted service's address); `clientId` names this
// client in the echo request. Immutable value; one instance from appConfigProvider, read on the
// UI thread.
#pragma once

#include <string>
#include <string_view>

namespace quillon {

class AppConfig {
public:
    AppConfig(std::string baseUrl, std::string clientId);

    // The address compiled into this build and the client name of this platform.
    static AppConfig fromEnvironment();

    const std::string& baseUrl() const { return _baseUrl; }
    const std::string& clientId() const { return _clientId; }

    // "quillon-" and the UI platform's word: windows, macos or linux.
    static std::string platformClientId();

private:
    std::string _baseUrl;
    std::string _clientId;
};

}  // namespace quillon
