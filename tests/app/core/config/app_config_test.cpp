/*
 * Checks that a base address loses its trailing slashes and that the configuration from the
 * environment carries the build's address and a client id chosen by platform.
 */
#include "app/core/config/app_config.h"

#include <gtest/gtest.h>

#include <QtGlobal>

namespace quillon {
namespace {

TEST(AppConfig, BaseUrlLosesItsTrailingSlash) {
    EXPECT_EQ(AppConfig("http://127.0.0.1:8000/", "c").baseUrl(), "http://127.0.0.1:8000");
    // Two slashes go as well, so removing a single one is not enough.
    EXPECT_EQ(AppConfig("https://api.example.org//", "c").baseUrl(), "https://api.example.org");
    EXPECT_EQ(AppConfig("https://api.example.org", "c").baseUrl(), "https://api.example.org");
}

TEST(AppConfig, FromEnvironmentTakesTheBuildsAddressAndThePlatformWord) {
    const AppConfig config = AppConfig::fromEnvironment();
    // The expected value is trimmed in the same way, so the test holds for a build address with or
    // without trailing slashes.
    std::string built = QUILLON_API_BASE_URL;
    while (!built.empty() && built.back() == '/') built.pop_back();
    EXPECT_EQ(config.baseUrl(), built);
#if defined(Q_OS_WIN)
    EXPECT_EQ(config.clientId(), "quillon-windows");
#elif defined(Q_OS_MACOS)
    EXPECT_EQ(config.clientId(), "quillon-macos");
#else
    EXPECT_EQ(config.clientId(), "quillon-linux");
#endif
}

}  // namespace
}  // namespace quillon
