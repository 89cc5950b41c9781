#include "app/core/kit/startup_gate.h"

#include "app/core/kit/async.h"
#include "tests/support/qt_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillon {
namespace {

using namespace std::chrono_literals;

class StartupGateTest : public ::testing::Test {
protected:
    void TearDown() override {
        StartupGate::open();
        setTimeLimitScale(1.0);
    }

    // A waiter that counts its resumption; the count outlives a waiter that a failed case leaves
    // behind (TearDown opens the gate).
    static std::shared_ptr<int> waiter() {
        auto resumed = std::make_shared<int>(0);
        runDetached([](std::shared_ptr<int> count) -> QCoro::Task<> {
            co_await StartupGate::whenOpen();
            ++*count;
        }(resumed));
        return resumed;
    }
};

TEST_F(StartupGateTest, AnOpenGateLetsAWaiterThroughAtOnce) {
    ASSERT_TRUE(StartupGate::isOpen());
    const auto resumed = waiter();
    EXPECT_EQ(*resumed, 1);  // no turn of the event loop needed
}

TEST_F(StartupGateTest, AClosedGateHoldsEveryWaiterUntilItOpens) {
    StartupGate::close();
    const auto first = waiter();
    const auto second = waiter();
    test::processEventsFor(50ms);
    EXPECT_EQ(*first + *second, 0);

    StartupGate::open();
    EXPECT_TRUE(test::waitUntil([&] { return *first == 1 && *second == 1; }));
    // Opening again resumes nobody twice.
    StartupGate::open();
    test::processEventsFor(20ms);
    EXPECT_EQ(*first + *second, 2);
}

TEST_F(StartupGateTest, AGateNobodyOpensOpensByItselfAfterItsLimit) {
    setTimeLimitScale(0.01);  // 20 ms
    StartupGate::close();
    const auto resumed = waiter();
    EXPECT_TRUE(test::waitUntil([&] { return *resumed == 1; }, 2s));
    EXPECT_TRUE(StartupGate::isOpen());
}

}  // namespace
}  // namespace quillon
