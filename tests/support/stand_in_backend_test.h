// The base of the tests that talk to the stand-in backend over loopback: the backend on a free
// port and a fresh temporary folder. Every time limit runs at a twentieth of its product value,
// so a limit of 8 s passes after 400 ms: short enough that no test waits long, long enough that a
// loaded sanitizer run still gets its replies in time.
//
// Header only; a test that uses it links the stand-in backend. UI thread only.
#pragma once

#include "app/core/kit/async.h"
#include "tests/support/qt_test_support.h"
#include "tools/backend/stand_in_backend.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace quillon::test {

class StandInBackendTest : public ::testing::Test {
protected:
    static constexpr double kTimeScale = 0.05;
    // For journeys that upload, read, render or run: under load (a test per core, the sanitizers)
    // such a call through the stand-in can outlast a twentieth of its limit. Those that no case
    // needs to see time out run at this scale instead.
    static constexpr double kUploadTimeScale = 0.1;

    void SetUp() override {
        setTimeLimitScale(kTimeScale);
        ASSERT_TRUE(folder.isValid());
        server = std::make_unique<backend::StandInBackend>();
        ASSERT_TRUE(server->start(0)) << server->errorString().toStdString();
    }

    // Once the test's clients are gone: lets their deferred deletions run, then stops the backend.
    void TearDown() override {
        processEventsFor(std::chrono::milliseconds(5));
        server.reset();
        setTimeLimitScale(1.0);
    }

    std::string baseUrl() const { return server->baseUrl().toString().toStdString(); }

    QTemporaryDir folder;
    std::unique_ptr<backend::StandInBackend> server;
};

}  // namespace quillon::test
