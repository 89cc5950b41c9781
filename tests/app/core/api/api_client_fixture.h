// The fixture of the client tests: on top of the stand-in backend and the temporary folder, a
// preference file there and an ApiClient aimed at the backend.
#pragma once

#include "app/core/api/api_client.h"
#include "app/core/identity/install_key_store.h"
#include "app/core/kit/async.h"
#include "app/core/kit/startup_gate.h"
#include "app/core/preferences/preference_store.h"
#include "tests/support/qt_test_support.h"
#include "tests/support/stand_in_backend_test.h"
#include "tools/backend/stand_in_backend.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillon::test {

using backend::Delivery;
using backend::ExchangeEnd;
using backend::LoggedRequest;
using backend::Response;
using backend::ScriptRule;

// waitFor under a name that argument-dependent lookup cannot confuse with QCoro's own.
template <typename T>
T settle(QCoro::Task<T> task) {
    return quillon::test::waitFor(std::move(task));
}

class ApiClientTest : public StandInBackendTest {
protected:
    void SetUp() override {
        StandInBackendTest::SetUp();
        if (HasFatalFailure()) return;
        prefs = std::make_shared<PreferenceStore>(folder.filePath("preferences.json"));
        keys = std::make_shared<InstallKeyStore>(prefs);
        client = makeClient(baseUrl());
    }

    void TearDown() override {
        StartupGate::open();  // a case that closed it and failed leaves it open for the next
        client.reset();
        StandInBackendTest::TearDown();
    }

    std::unique_ptr<ApiClient> makeClient(const std::string& url) {
        return std::make_unique<ApiClient>(AppConfig(url, "quillon-test"), keys);
    }

    std::string installKey() { return settle(keys->getOrCreate()); }

    // Closed with its product limit, not the tests' scaled one, so that it opens only when a case
    // opens it.
    static void closeTheStartupGate() {
        const double scale = timeLimitScale();
        setTimeLimitScale(1.0);
        StartupGate::close();
        setTimeLimitScale(scale);
    }

    // A file in the test's folder with that content, for the uploads to read from disk.
    QString writeFile(const QString& name, const QByteArray& content) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(content), content.size());
        return path;
    }

    const LoggedRequest& lastRequest() const {
        EXPECT_FALSE(server->log().entries().empty());
        return server->log().entries().back();
    }

    ::testing::AssertionResult waitForEnd(ExchangeEnd end) {
        const auto& entries = server->log().entries();
        if (waitUntil([&] { return !entries.empty() && entries.back().end == end; },
                      std::chrono::milliseconds(3000))) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "the last exchange ended "
               << (entries.empty() ? "nowhere (none logged)" : exchangeEndName(entries.back().end));
    }

    // The client dropped a reply that the backend was still writing. Under Wine the backend, in the
    // same process, may hand the rest of the reply to the socket layer before the close reaches
    // it, so there the exchange may also end completed; it must still end.
    ::testing::AssertionResult waitForCloseMidReply() {
#ifdef Q_OS_WIN
        const auto& entries = server->log().entries();
        const auto ended = [&] {
            return !entries.empty() && (entries.back().end == ExchangeEnd::clientClosed ||
                                        entries.back().end == ExchangeEnd::completed);
        };
        if (waitUntil(ended, std::chrono::milliseconds(3000))) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the last exchange did not end";
#else
        return waitForEnd(ExchangeEnd::clientClosed);
#endif
    }

    // The headers of the request that the application chooses, in the order sent; the HTTP
    // layer's own (Host, Content-Length, Connection, ...) are left out.
    static std::vector<std::pair<std::string, std::string>> applicationHeaders(
        const LoggedRequest& entry) {
        static const std::vector<QByteArray> kOurs = {"content-type", "accept", "x-vornik-install",
                                                      "x-vornik-version", "x-zeph-product",
                                                      "x-dev-catalog-code", "x-usage-meter-code"};
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& [name, value] : entry.request.headers.entries()) {
            const QByteArray lower = name.toLower();
            const bool ours = std::find(kOurs.begin(), kOurs.end(), lower) != kOurs.end();
            if (ours || lower.startsWith("x-")) out.emplace_back(name.toStdString(), value.toStdString());
        }
        return out;
    }

    std::shared_ptr<PreferenceStore> prefs;
    std::shared_ptr<InstallKeyStore> keys;
    std::unique_ptr<ApiClient> client;
};

}  // namespace quillon::test
