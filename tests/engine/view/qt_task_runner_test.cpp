/*
 * Checks that posted tasks run later, in order and on the thread of the runner's context object,
 * and that they are dropped once the runner or the context is gone. Tests that expect a task wait
 * for its effect with waitUntil; tests that expect none drain the event queue and then look. The
 * last test runs method channels on top of the runner.
 */
#include "engine/view/qt_task_runner.h"

#include "engine/core/channels.h"
#include "tests/support/qt_test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quillon::engine {
namespace {

// Delivers what is already queued for this thread. It serves the tests that expect nothing to
// happen and so have no condition to wait for.
void drainPostedEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class QtTaskRunnerTest : public ::testing::Test {
protected:
    // Optionals let a test destroy either object early. The runner is built on a pointer to the
    // context, so it is declared second and by default destroyed first.
    std::optional<QObject> context{std::in_place};
    std::optional<QtTaskRunner> runner{std::in_place, &*context};
};

TEST_F(QtTaskRunnerTest, RunsTasksLaterInTheOrderPosted) {
    std::vector<int> order;
    runner->post([&] { order.push_back(1); });
    runner->post([&] {
        order.push_back(2);
        // Task 3 is already queued when task 2 runs, so this one lands behind it.
        runner->post([&] { order.push_back(4); });
    });
    runner->post([&] { order.push_back(3); });
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(test::waitUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(QtTaskRunnerTest, TasksPostedFromOtherThreadsRunOnTheContextsThread) {
    constexpr int kThreads = 4;
    constexpr int kTasksEach = 50;
    // Atomic because a task on a wrong thread would touch these at the same time as others.
    std::atomic<int> ran{0};
    std::atomic<bool> offThread{false};
    QThread* const owner = context->thread();
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < kTasksEach; ++i) {
                runner->post([&] {
                    if (QThread::currentThread() != owner) {
                        offThread = true;
                    }
                    ++ran;
                });
            }
        });
    }
    for (auto& poster : posters) {
        // This thread runs no events while it joins, so posting must return without waiting for
        // the task to run.
        poster.join();
    }
    ASSERT_TRUE(test::waitUntil([&] { return ran == kThreads * kTasksEach; }));
    EXPECT_FALSE(offThread);
}

TEST_F(QtTaskRunnerTest, DestroyedRunnerDropsWhatIsStillQueued) {
    bool ran = false;
    runner->post([&] { ran = true; });
    runner.reset();
    drainPostedEvents();
    EXPECT_FALSE(ran);
}

TEST_F(QtTaskRunnerTest, DestroyedContextDropsQueuedAndLaterTasks) {
    int ran = 0;
    runner->post([&] { ++ran; });
    // Reverses the usual teardown: the runner outlives its context and must still accept a post.
    context.reset();
    runner->post([&] { ++ran; });
    drainPostedEvents();
    EXPECT_EQ(ran, 0);
    runner.reset();
}

TEST_F(QtTaskRunnerTest, ThrowingTaskIsContainedAndLaterTasksStillRun) {
    bool later = false;
    runner->post([] { throw std::runtime_error("task failed"); });
    runner->post([&] { later = true; });
    ASSERT_TRUE(test::waitUntil([&] { return later; }));
}

TEST_F(QtTaskRunnerTest, CarriesMethodChannelsOnTheEventLoop) {
    std::optional<InProcessMessengerPair> pair(std::in_place, *runner);
    MethodChannel host(pair->hostSide(), "test/qt");
    MethodChannel app(pair->appSide(), "test/qt");
    host.setMethodCallHandler([](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        result->success(call.method + "!");
    });
    std::optional<MethodReply> reply;
    app.invokeMethod("ping", {}, [&](MethodReply r) { reply = std::move(r); });
    // Even with both sides in one process, the reply does not arrive inside the call.
    EXPECT_FALSE(reply);
    ASSERT_TRUE(test::waitUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->value, EncodableValue("ping!"));
}

}  // namespace
}  // namespace quillon::engine
