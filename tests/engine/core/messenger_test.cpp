/*
 * Checks the messenger pair and the task runner that the channel tests are built on. A send on one
 * side queues a task; when the runner reaches it, the other side's handler is looked up and run,
 * and its reply returns as a further task. Most cases probe the edges of that path: a handler that
 * is absent, throws or removes itself, a reply that is dropped, copied or used twice, and a pair
 * destroyed while tasks or replies still exist. The last two tests use the runner alone.
 */
#include "engine/core/messenger.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <thread>

namespace quillon::engine {
namespace {

constexpr const char* kChannel = "test/raw";

class InProcessMessenger : public ::testing::Test {
protected:
    ManualTaskRunner runner;
    // Declared after the runner because it is built on it; optional so that a test can destroy it
    // while the runner lives on.
    std::optional<InProcessMessengerPair> pair{std::in_place, runner};

    BinaryMessenger& host() { return pair->hostSide(); }
    BinaryMessenger& app() { return pair->appSide(); }
};

TEST_F(InProcessMessenger, DeliversLaterInOrderAndNeverInsideSend) {
    std::vector<ByteList> received;
    host().setMessageHandler(kChannel, [&](ByteList message, BinaryMessenger::Reply) {
        received.push_back(std::move(message));
    });
    app().send(kChannel, {1});
    app().send(kChannel, {2});
    // Nothing may run inside send(), so a caller can send while it is in the middle of changing
    // its own state.
    EXPECT_TRUE(received.empty());
    runner.runUntilIdle();
    EXPECT_EQ(received, (std::vector<ByteList>{{1}, {2}}));
}

TEST_F(InProcessMessenger, ReplyTakesItsOwnTaskEvenWhenAnsweredAtOnce) {
    host().setMessageHandler(kChannel, [](ByteList message, BinaryMessenger::Reply reply) {
        message.push_back(0xaa);
        reply(std::move(message));
    });
    std::vector<ByteList> replies;
    app().send(kChannel, {1}, [&](ByteList reply) { replies.push_back(std::move(reply)); });
    // runPending() returns the number of tasks it ran. The handler answers inside the first task,
    // but the answer is queued as a second one, so a reply callback does not run inside the
    // handler's call.
    EXPECT_EQ(runner.runPending(), 1u);  // the handler only
    EXPECT_TRUE(replies.empty());
    runner.runUntilIdle();
    EXPECT_EQ(replies, (std::vector<ByteList>{{1, 0xaa}}));
}

TEST_F(InProcessMessenger, EachSideServesOnlyWhatThePeerSends) {
    int hostCalls = 0;
    int appCalls = 0;
    host().setMessageHandler(kChannel, [&](ByteList, BinaryMessenger::Reply) { ++hostCalls; });
    app().setMessageHandler(kChannel, [&](ByteList, BinaryMessenger::Reply) { ++appCalls; });
    // Two sends one way and one the other give counts of 2 and 1. A side that also served its own
    // messages would count 3.
    app().send(kChannel, {});
    app().send(kChannel, {});
    host().send(kChannel, {});
    runner.runUntilIdle();
    EXPECT_EQ(hostCalls, 2);
    EXPECT_EQ(appCalls, 1);
}

// A way of setting up the host that leaves a message without an answer. Each must look the same to
// the sender: one empty reply.
struct EmptyReplyCase {
    const char* name;
    std::function<void(BinaryMessenger&)> setUpHost;
};

void PrintTo(const EmptyReplyCase& c, std::ostream* out) { *out << c.name; }

class InProcessMessengerEmptyReply : public InProcessMessenger,
                                     public ::testing::WithParamInterface<EmptyReplyCase> {};

TEST_P(InProcessMessengerEmptyReply, SenderGetsExactlyOneEmptyReply) {
    GetParam().setUpHost(host());
    std::vector<ByteList> replies;
    // The message is not empty, so an echo of it could not pass for the empty reply.
    app().send(kChannel, {1, 2, 3}, [&](ByteList reply) { replies.push_back(std::move(reply)); });
    runner.runUntilIdle();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, InProcessMessengerEmptyReply,
    ::testing::Values(
        EmptyReplyCase{"NoHandler", [](BinaryMessenger&) {}},
        EmptyReplyCase{"HandlerRemoved",
                       [](BinaryMessenger& host) {
                           // Its answer {9} would show up in the replies if removing the handler
                           // had no effect.
                           host.setMessageHandler(kChannel, [](ByteList, BinaryMessenger::Reply r) {
                               r({9});
                           });
                           host.setMessageHandler(kChannel, nullptr);
                       }},
        EmptyReplyCase{"HandlerDropsReply",
                       [](BinaryMessenger& host) {
                           // The reply object is destroyed unanswered when the handler returns,
                           // and that must itself send the empty reply, or the sender would wait
                           // forever.
                           host.setMessageHandler(kChannel, [](ByteList, BinaryMessenger::Reply) {});
                       }},
        EmptyReplyCase{"HandlerThrows",
                       [](BinaryMessenger& host) {
                           // The exception must not leave the runner, and the sender must still
                           // get its reply.
                           host.setMessageHandler(kChannel, [](ByteList, BinaryMessenger::Reply) {
                               throw std::runtime_error("handler failed");
                           });
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InProcessMessenger, ReplyAnswersOnceEvenWhenCopiedAndCalledTwice) {
    std::vector<BinaryMessenger::Reply> kept;
    // Both copies stand for the same single answer. The call with {1} uses it up, so {2} is
    // ignored, and destroying the copies afterwards must not add an empty reply.
    host().setMessageHandler(kChannel, [&](ByteList, BinaryMessenger::Reply reply) {
        kept.push_back(reply);
        kept.push_back(std::move(reply));
    });
    std::vector<ByteList> replies;
    app().send(kChannel, {}, [&](ByteList reply) { replies.push_back(std::move(reply)); });
    runner.runUntilIdle();
    ASSERT_EQ(kept.size(), 2u);
    kept[0]({1});
    kept[1]({2});
    kept.clear();
    runner.runUntilIdle();
    EXPECT_EQ(replies, (std::vector<ByteList>{{1}}));
}

TEST_F(InProcessMessenger, HandlerLookedUpOnArrivalSoALateHandlerStillServes) {
    std::vector<ByteList> replies;
    app().send(kChannel, {}, [&](ByteList reply) { replies.push_back(std::move(reply)); });
    // Set after the send but before the task runs, which is early enough because the lookup
    // happens on delivery.
    host().setMessageHandler(kChannel, [](ByteList, BinaryMessenger::Reply reply) { reply({7}); });
    runner.runUntilIdle();
    EXPECT_EQ(replies, (std::vector<ByteList>{{7}}));
}

TEST_F(InProcessMessenger, HandlerMayRemoveItselfWhileRunning) {
    int calls = 0;
    // The vector gives the handler a capture that owns memory, so reading it after the handler has
    // been removed would expose a messenger that destroyed the handler during its own call.
    host().setMessageHandler(kChannel, [&, big = std::vector<int>(100, 1)](ByteList, BinaryMessenger::Reply reply) {
        host().setMessageHandler(kChannel, nullptr);
        calls += big[99];  // the handler's captures must still be alive here
        reply({1});
    });
    app().send(kChannel, {});
    // Already queued when the first delivery removes the handler. It finds none on arrival, so the
    // count stays at 1.
    app().send(kChannel, {});
    runner.runUntilIdle();
    EXPECT_EQ(calls, 1);
}

TEST_F(InProcessMessenger, QueuedTasksDoNothingOnceThePairIsGone) {
    bool handled = false;
    bool replied = false;
    host().setMessageHandler(kChannel, [&](ByteList, BinaryMessenger::Reply) { handled = true; });
    app().send(kChannel, {1}, [&](ByteList) { replied = true; });
    pair.reset();
    // The tasks belong to the runner and survive the pair. They still run, as the count shows, but
    // must find the pair gone and call neither the handler nor the reply callback.
    EXPECT_GT(runner.runUntilIdle(), 0u);
    EXPECT_FALSE(handled);
    EXPECT_FALSE(replied);
}

TEST_F(InProcessMessenger, ReplyKeptPastThePairIsHarmless) {
    BinaryMessenger::Reply kept;
    host().setMessageHandler(kChannel, [&](ByteList, BinaryMessenger::Reply reply) { kept = std::move(reply); });
    bool replied = false;
    app().send(kChannel, {}, [&](ByteList) { replied = true; });
    runner.runUntilIdle();
    pair.reset();
    // Both uses of a leftover reply are tried: answering with it, then destroying it. Neither may
    // reach for the destroyed pair.
    kept({1});
    kept = nullptr;
    runner.runUntilIdle();
    EXPECT_FALSE(replied);
}

TEST_F(InProcessMessenger, HandlerMayDestroyThePairWhileRunning) {
    bool replied = false;
    host().setMessageHandler(kChannel, [&](ByteList, BinaryMessenger::Reply reply) {
        // This destroys the messenger whose delivery is still on the call stack, along with the
        // registered handler. The delivery code must therefore not depend on either once the
        // handler returns.
        pair.reset();
        reply({1});
    });
    app().send(kChannel, {}, [&](ByteList) { replied = true; });
    runner.runUntilIdle();
    EXPECT_FALSE(replied);
}

TEST_F(InProcessMessenger, SendsFromAnotherThreadAreDeliveredOnTheRunnersThread) {
    constexpr int kMessages = 200;
    std::vector<std::thread::id> handledOn;
    host().setMessageHandler(kChannel, [&](ByteList, BinaryMessenger::Reply) {
        handledOn.push_back(std::this_thread::get_id());
    });
    std::thread sender([this] {
        for (int i = 0; i < kMessages; ++i) {
            app().send(kChannel, {static_cast<std::uint8_t>(i)});
        }
    });
    // Joining first means that all 200 messages are queued before the runner starts. The handler
    // can then fill the vector without a lock, since it runs only on the thread that drains the
    // runner.
    sender.join();
    runner.runUntilIdle();
    ASSERT_EQ(handledOn.size(), static_cast<std::size_t>(kMessages));
    for (const auto& id : handledOn) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST(ManualTaskRunner, RunPendingLeavesWhatTasksPostForLater) {
    ManualTaskRunner runner;
    std::vector<int> order;
    runner.post([&] {
        order.push_back(1);
        runner.post([&] { order.push_back(3); });
    });
    runner.post([&] { order.push_back(2); });
    // Only the tasks present at the start are run. The first one posts a third, which has to wait
    // for the next call, so the count is 2 and the order so far is {1, 2}.
    EXPECT_EQ(runner.runPending(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(runner.empty());
    EXPECT_EQ(runner.runUntilIdle(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(runner.empty());
}

TEST(ManualTaskRunner, RunUntilIdleStopsAtItsBound) {
    ManualTaskRunner runner;
    // Each run posts a copy of itself, so the queue never becomes empty.
    std::function<void()> forever = [&] { runner.post(forever); };
    runner.post(forever);
    // The bound counts tasks: after 50 runs the fiftieth has posted one more, which stays in the
    // queue.
    EXPECT_EQ(runner.runUntilIdle(50), 50u);
    EXPECT_FALSE(runner.empty());
}

}  // namespace
}  // namespace quillon::engine
