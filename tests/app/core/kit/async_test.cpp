/*
 * Checks the helpers for asynchronous work: a time limit around a task, the scale applied to such
 * limits, tasks started without a waiting caller, and tokens that tell whether an object still
 * lives. The tasks sleep for real on the event loop, so the delays are chosen well apart from the
 * limits they are compared with.
 */
#include "app/core/kit/async.h"
#include "app/core/kit/liveness.h"
#include "tests/support/qt_test_support.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace quillon {
namespace {

using namespace std::chrono_literals;

QCoro::Task<int> valueAfter(std::chrono::milliseconds delay, int value) {
    co_await QCoro::sleepFor(delay);
    co_return value;
}

QCoro::Task<int> failAfter(std::chrono::milliseconds delay) {
    co_await QCoro::sleepFor(delay);
    throw std::logic_error("inner failure");
}

// Completes without suspending, so its result is there before a timer can fire.
QCoro::Task<int> immediate(int value) { co_return value; }

TEST(WithTimeout, PassesTheResultThroughWhenTheTaskIsFaster) {
    EXPECT_EQ(test::waitFor(withTimeout(valueAfter(5ms, 42), 2s)), 42);
    EXPECT_EQ(test::waitFor(withTimeout(immediate(7), 1ms)), 7);
}

TEST(WithTimeout, ThrowsTimeoutErrorWhenTheLimitPassesFirst) {
    bool innerDone = false;
    auto slow = [&]() -> QCoro::Task<int> {
        co_await QCoro::sleepFor(150ms);
        innerDone = true;
        co_return 1;
    };
    EXPECT_THROW(test::waitFor(withTimeout(slow(), 20ms)), TimeoutError);
    // The limit ends the wait but not the task, which is still sleeping here and finishes later.
    EXPECT_FALSE(innerDone);
    // Let the inner task end before its closure goes out of scope.
    EXPECT_TRUE(test::waitUntil([&] { return innerDone; }, 2s));
}

TEST(WithTimeout, PassesTheTasksOwnExceptionThrough) {
    EXPECT_THROW(test::waitFor(withTimeout(failAfter(5ms), 2s)), std::logic_error);
}

TEST(WithTimeout, InnerTaskFinishingAfterTheLimitIsIgnored) {
    bool finished = false;
    auto slow = [&]() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(60ms);
        finished = true;
    };
    EXPECT_THROW(test::waitFor(withTimeout(slow(), 10ms)), TimeoutError);
    EXPECT_TRUE(test::waitUntil([&] { return finished; }, 2s));
    test::processEventsFor(20ms);  // nothing resumes the finished wait a second time
}

TEST(ScaledLimit, MultipliesEveryLimitByTheScaleAndNeverReachesZero) {
    // The scale is shared by the whole process, so the last line of this test puts it back to 1.
    setTimeLimitScale(0.01);
    EXPECT_EQ(scaledLimit(8s), 80ms);
    // 10 ms × 0.01 is 0.1 ms, which is raised to 1 ms instead of being rounded down to no time at
    // all.
    EXPECT_EQ(scaledLimit(10ms), 1ms);
    setTimeLimitScale(0);  // refused: keeps the product's limits
    // The refused value does not leave the earlier 0.01 in force, which would give 80 ms.
    EXPECT_EQ(scaledLimit(8s), 8s);
    setTimeLimitScale(1.0);
}

TEST(RunDetached, ReportsEveryExceptionInsteadOfLettingItReachTheLoop) {
    std::string reported;
    // The lambda captures nothing, so the task may outlive the temporary closure that started it.
    runDetached(
        []() -> QCoro::Task<> {
            co_await QCoro::sleepFor(1ms);
            throw std::runtime_error("boom");
        }(),
        [&](std::exception_ptr e) { reported = describeException(e); });
    EXPECT_TRUE(test::waitUntil([&] { return !reported.empty(); }, 2s));
    EXPECT_EQ(reported, "boom");
}

TEST(RunDetached, AReporterThatThrowsIsContained) {
    bool called = false;
    // The thrown value is no std::exception, and the task never suspends. Its reporter has
    // therefore run when runDetached returns, and no wait is needed before the check.
    runDetached([]() -> QCoro::Task<> { throw 5; co_return; }(),
                [&](std::exception_ptr) {
                    called = true;
                    throw std::runtime_error("reporter");
                });
    EXPECT_TRUE(called);
}

TEST(Liveness, TokensSeeTheEndOfTheirObject) {
    Liveness::Token token;
    {
        Liveness life;
        token = life.token();
        EXPECT_TRUE(token.alive());
        Liveness copy = life;  // a copy lives on its own
        // An explicit end counts at once, although the object itself is still in scope.
        life.end();
        EXPECT_FALSE(token.alive());
        EXPECT_TRUE(copy.token().alive());
    }
    // A token may be asked after its object is destroyed.
    EXPECT_FALSE(token.alive());
}

}  // namespace
}  // namespace quillon
