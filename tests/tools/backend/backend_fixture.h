// The fixture of the backend tests: a StandInBackend started on a free loopback port on the
// test's own event loop, and a fresh client, so no connection is shared between tests.
#pragma once

#include "tests/tools/backend/http_test_client.h"
#include "tools/backend/stand_in_backend.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include <memory>

namespace quillon::backend::test {

class BackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = std::make_unique<StandInBackend>(settings());
        ASSERT_TRUE(backend->start(0)) << backend->errorString().toStdString();
    }
    void TearDown() override { backend.reset(); }

    virtual BackendSettings settings() const { return {}; }

    QUrl url(const QString& pathAndQuery) const {
        return QUrl(backend->baseUrl().toString() + pathAndQuery);
    }
    HttpResult get(const QString& path) { return fetch(nam, url(path)); }

    std::unique_ptr<StandInBackend> backend;
    QNetworkAccessManager nam;
};

}  // namespace quillon::backend::test
