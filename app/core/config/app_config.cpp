/*
 * Pairs the backend address compiled into the build with a client name chosen by platform.
 */
#include "app/core/config/app_config.h"

#include <QtGlobal>

#ifndef QUILLON_API_BASE_URL
#error "QUILLON_API_BASE_URL is set by the build (app/CMakeLists.txt)"
#endif

namespace quillon {

namespace {

std::string withoutTrailingSlash(std::string url) {
    // Loops so that "host//" loses both slashes; text made only of slashes ends up empty.
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url;
}

}  // namespace

AppConfig::AppConfig(std::string baseUrl, std::string clientId)
    : _baseUrl(withoutTrailingSlash(std::move(baseUrl))), _clientId(std::move(clientId)) {}

AppConfig AppConfig::fromEnvironment() {
    return AppConfig(QUILLON_API_BASE_URL, platformClientId());
}

std::string AppConfig::platformClientId() {
#if defined(Q_OS_WIN)
    return "quillon-windows";
#elif defined(Q_OS_MACOS)
    return "quillon-macos";
#else
    // Any platform other than Windows and macOS takes this branch.
    return "quillon-linux";
#endif
}

}  // namespace quillon
