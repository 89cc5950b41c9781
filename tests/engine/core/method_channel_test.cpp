/*
 * Follows method calls through a pair of MethodChannel objects that share a name on the two sides
 * of an in-process messenger. A call is encoded and queued, the host's handler receives it with a
 * MethodResult it owns, and whatever it answers returns to the caller as one MethodReply. The rule
 * tested from many directions is one reply per call: when the handler answers twice, later or not
 * at all, when it is replaced or missing, and when the bytes cannot be decoded. Nothing moves
 * until the runner is drained.
 */
#include "engine/core/channels.h"

#include "tests/engine/core/codec_bytes.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillon::engine {
namespace {

constexpr const char* kChannel = "test/method";

// The application calls, the host answers; every reply is collected so a test can tell one
// reply from two.
class MethodChannelTest : public ::testing::Test {
protected:
    // The channels are built on the pair and the pair on the runner, so this order also gives the
    // right order of destruction. The optionals let a test end any of the three early.
    ManualTaskRunner runner;
    std::optional<InProcessMessengerPair> pair{std::in_place, runner};
    std::optional<MethodChannel> host{std::in_place, pair->hostSide(), kChannel};
    std::optional<MethodChannel> app{std::in_place, pair->appSide(), kChannel};
    std::vector<MethodReply> replies;

    // Only queues the call. Its reply is appended to replies when it arrives, so the vector shows
    // the order of answers, not of calls.
    void call(const std::string& method, const EncodableValue& arguments = {}) {
        app->invokeMethod(method, arguments,
                          [this](MethodReply reply) { replies.push_back(std::move(reply)); });
    }

    // Drains the runner first, so any second reply has arrived too before the count is checked.
    // The returned reference points into replies and is valid until that vector changes.
    const MethodReply& onlyReply() {
        runner.runUntilIdle();
        EXPECT_EQ(replies.size(), 1u);
        if (replies.empty()) {
            replies.push_back(MethodReply::failure("missing", "no reply arrived"));
        }
        return replies.front();
    }
};

TEST_F(MethodChannelTest, HandlerSeesTheCallAndItsSuccessComesBackOnce) {
    std::vector<MethodCall> calls;
    host->setMethodCallHandler([&](const MethodCall& c, std::unique_ptr<MethodResult> result) {
        calls.push_back(c);
        // Wrapping the arguments in a new map proves that the reply comes from the handler and is
        // not the request sent back.
        result->success(EncodableMap{{"echo", c.arguments}});
    });
    call("captureSelection", EncodableMap{{"timeoutMs", 8000}});
    EXPECT_TRUE(calls.empty());  // nothing runs inside invokeMethod
    const MethodReply& reply = onlyReply();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "captureSelection");
    EXPECT_EQ(calls[0].arguments, EncodableValue(EncodableMap{{"timeoutMs", 8000}}));
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply.value,
              EncodableValue(EncodableMap{{"echo", EncodableMap{{"timeoutMs", 8000}}}}));
}

TEST_F(MethodChannelTest, ErrorCarriesCodeNullMessageAndDetails) {
    host->setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> result) {
        // A missing message must arrive as missing and not as an empty string; the details travel
        // separately from it.
        result->error("paste_required", std::nullopt, EncodableMap{{"method", "clipboard"}});
    });
    call("replaceSelection");
    const MethodReply& reply = onlyReply();
    EXPECT_EQ(reply.kind, MethodReply::Kind::error);
    EXPECT_EQ(reply.code, "paste_required");
    EXPECT_FALSE(reply.message.has_value());
    EXPECT_EQ(reply.details, EncodableValue(EncodableMap{{"method", "clipboard"}}));
}

TEST_F(MethodChannelTest, ErrorWithMessage) {
    host->setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> result) {
        result->error("bad_args", "moveNoActivate needs a map");
    });
    call("moveNoActivate", "not a map");
    const MethodReply& reply = onlyReply();
    EXPECT_EQ(reply.code, "bad_args");
    EXPECT_EQ(reply.message, std::optional<std::string>("moveNoActivate needs a map"));
    // Details that were not given arrive as a null value.
    EXPECT_TRUE(reply.details.isNull());
}

// One way for a handler to treat its result, and the kind of reply the caller must then see. The
// function takes ownership, so the result is destroyed when it returns.
struct Answering {
    const char* name;
    std::function<void(std::unique_ptr<MethodResult>)> answer;
    MethodReply::Kind expected;
};

void PrintTo(const Answering& c, std::ostream* out) { *out << c.name; }

class MethodChannelAnswers : public MethodChannelTest,
                             public ::testing::WithParamInterface<Answering> {};

TEST_P(MethodChannelAnswers, CallerGetsExactlyOneReplyOfTheFirstAnswer) {
    host->setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> result) {
        GetParam().answer(std::move(result));
    });
    call("m");
    EXPECT_EQ(onlyReply().kind, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MethodChannelAnswers,
    ::testing::Values(
        Answering{"DroppedResultIsNotImplemented", [](std::unique_ptr<MethodResult>) {},
                  MethodReply::Kind::notImplemented},
        Answering{"ExplicitNotImplemented",
                  [](std::unique_ptr<MethodResult> r) { r->notImplemented(); },
                  MethodReply::Kind::notImplemented},
        Answering{"SuccessThenErrorKeepsSuccess",
                  [](std::unique_ptr<MethodResult> r) {
                      // Three answers in a row: only the first may be sent, and the later two must
                      // be ignored without an error.
                      r->success(true);
                      r->error("late");
                      r->notImplemented();
                  },
                  MethodReply::Kind::success},
        Answering{"ErrorThenSuccessKeepsError",
                  [](std::unique_ptr<MethodResult> r) {
                      r->error("first");
                      r->success(true);
                  },
                  MethodReply::Kind::error},
        Answering{"NotImplementedThenSuccessKeepsNotImplemented",
                  [](std::unique_ptr<MethodResult> r) {
                      r->notImplemented();
                      r->success(true);
                  },
                  MethodReply::Kind::notImplemented}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MethodChannelTest, NoHandlerAnswersNotImplemented) {
    // No channel has set a handler, so the caller has to turn the messenger's empty reply into
    // notImplemented.
    call("anything");
    EXPECT_EQ(onlyReply().kind, MethodReply::Kind::notImplemented);
}

TEST_F(MethodChannelTest, RemovedHandlerAnswersNotImplemented) {
    host->setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> r) { r->success(); });
    // The first handler would have answered with success, so the expected reply shows that a null
    // handler really removes it.
    host->setMethodCallHandler(nullptr);
    call("m");
    EXPECT_EQ(onlyReply().kind, MethodReply::Kind::notImplemented);
}

TEST_F(MethodChannelTest, ResultAnsweredLaterStillRepliesOnce) {
    std::vector<std::unique_ptr<MethodResult>> held;
    host->setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> r) {
        // Keeping the result postpones the answer past the handler's return, which is how slow
        // work is served. Until then the caller gets nothing.
        held.push_back(std::move(r));
    });
    call("slow");
    runner.runUntilIdle();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(replies.empty());
    held[0]->success("done");
    EXPECT_TRUE(held[0]->answered());
    held.clear();  // destroying an answered result sends nothing more
    EXPECT_EQ(onlyReply().value, EncodableValue("done"));
}

// Calls already handed to the old handler answer through their own results; later calls go to
// the new handler. Every caller gets exactly one reply, from the handler that took its call.
TEST_F(MethodChannelTest, HandlerReplacedWhileCallsAreInFlight) {
    std::vector<std::unique_ptr<MethodResult>> heldByOld;
    host->setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> r) {
        heldByOld.push_back(std::move(r));
    });
    call("first");
    call("second");
    runner.runUntilIdle();
    ASSERT_EQ(heldByOld.size(), 2u);

    host->setMethodCallHandler([](const MethodCall& c, std::unique_ptr<MethodResult> r) {
        r->success("new:" + c.method);
    });
    call("third");
    runner.runUntilIdle();
    // Answers come in the order third, first, second: the new handler has already replied to
    // "third", this line answers "first", and the clear() below answers "second" with
    // notImplemented. The checks at the end follow that order.
    heldByOld[0]->success("old:first");
    heldByOld.clear();  // "second" is dropped unanswered
    runner.runUntilIdle();

    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0].value, EncodableValue("new:third"));
    EXPECT_EQ(replies[1].value, EncodableValue("old:first"));
    EXPECT_EQ(replies[2].kind, MethodReply::Kind::notImplemented);
}

TEST_F(MethodChannelTest, HandlerMayReplaceItselfWhileRunning) {
    host->setMethodCallHandler([this, tag = std::string("old")](const MethodCall&, std::unique_ptr<MethodResult> r) {
        // Assigning a new handler from inside the running one must not destroy the running one
        // before it returns; the captured tag is read afterwards to show it.
        host->setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> next) {
            next->success("new");
        });
        r->success(tag);  // the running handler's captures are still alive
    });
    call("a");
    // Both calls are queued before either is handled. "a" goes to the old handler, which replaces
    // itself, and "b" then meets the new one.
    call("b");
    runner.runUntilIdle();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].value, EncodableValue("old"));
    EXPECT_EQ(replies[1].value, EncodableValue("new"));
}

TEST_F(MethodChannelTest, UndecodableCallAnswersOneDecodeErrorWithoutReachingTheHandler) {
    bool handled = false;
    host->setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> r) {
        handled = true;
        r->success();
    });
    std::vector<ByteList> raw;
    // Sent through the messenger directly, because the calling channel would only produce
    // well-formed calls. The reply is therefore raw too and has to be decoded by the test.
    pair->appSide().send(kChannel, test::bytes({3, 1, 0, 0, 0, 0}),
                         [&](ByteList reply) { raw.push_back(std::move(reply)); });
    runner.runUntilIdle();
    EXPECT_FALSE(handled);
    ASSERT_EQ(raw.size(), 1u);
    const MethodReply reply = StandardMethodCodec::decodeEnvelope(raw[0]);
    EXPECT_EQ(reply.kind, MethodReply::Kind::error);
    EXPECT_EQ(reply.code, kDecodeErrorCode);
}

TEST_F(MethodChannelTest, UndecodableReplyReachesTheCallerAsOneDecodeError) {
    // Takes the host's place on the channel name with a handler that answers with a broken
    // envelope. The caller must still get a reply, made on its own side.
    pair->hostSide().setMessageHandler(kChannel, [](ByteList, BinaryMessenger::Reply reply) {
        reply(test::bytes({0, 5}));
    });
    call("m");
    const MethodReply& reply = onlyReply();
    EXPECT_EQ(reply.kind, MethodReply::Kind::error);
    EXPECT_EQ(reply.code, kDecodeErrorCode);
}

TEST_F(MethodChannelTest, CallWithoutReplyHandlerIsStillServed) {
    int calls = 0;
    host->setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> r) {
        ++calls;
        r->success();
    });
    // No reply callback is given. The handler still receives a result and may answer it; the
    // answer just has nobody to go to.
    app->invokeMethod("fireAndForget");
    runner.runUntilIdle();
    EXPECT_EQ(calls, 1);
}

TEST_F(MethodChannelTest, DestroyedChannelStopsServing) {
    host->setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> r) { r->success(); });
    // The destructor has to unregister the handler, as the messenger outlives the channel and
    // would otherwise keep calling it.
    host.reset();
    call("m");
    EXPECT_EQ(onlyReply().kind, MethodReply::Kind::notImplemented);
}

// A second channel object on the same name, used only to call, must not take the serving
// channel's handler with it when it goes.
TEST_F(MethodChannelTest, DestroyingACallingOnlyChannelKeepsTheHandler) {
    host->setMethodCallHandler([](const MethodCall&, std::unique_ptr<MethodResult> r) { r->success(1); });
    {
        // Registers no handler, and so must remove none when the block ends. If its destructor
        // cleared the name regardless, the call below would come back as notImplemented.
        MethodChannel caller(pair->hostSide(), kChannel);
        caller.invokeMethod("toApp");
    }
    call("m");
    EXPECT_TRUE(onlyReply().ok());
}

TEST_F(MethodChannelTest, ResultOutlivingEverythingAnswersNowhere) {
    std::unique_ptr<MethodResult> held;
    host->setMethodCallHandler([&](const MethodCall&, std::unique_ptr<MethodResult> r) { held = std::move(r); });
    call("m");
    runner.runUntilIdle();
    ASSERT_TRUE(held);
    // Both channels and then the messenger are destroyed while the handler's result is still held.
    // Only the runner is left.
    app.reset();
    host.reset();
    pair.reset();
    // Answering and then destroying the result are both tried, since each of them can send a
    // reply. With the pair gone, neither may send or crash.
    held->success("too late");
    held.reset();
    runner.runUntilIdle();
    EXPECT_TRUE(replies.empty());
}

TEST_F(MethodChannelTest, BothDirectionsOnOneChannel) {
    app->setMethodCallHandler([](const MethodCall& c, std::unique_ptr<MethodResult> r) {
        // The value is true only if the method name arrived intact, so the check below covers the
        // request as well as the reply.
        r->success(c.method == "onHotkey");
    });
    std::vector<MethodReply> hostReplies;
    // The same two channel objects also work from host to application, because each side keeps its
    // own handler for the name.
    host->invokeMethod("onHotkey", {}, [&](MethodReply reply) { hostReplies.push_back(reply); });
    runner.runUntilIdle();
    ASSERT_EQ(hostReplies.size(), 1u);
    EXPECT_EQ(hostReplies[0].value, EncodableValue(true));
}

}  // namespace
}  // namespace quillon::engine
