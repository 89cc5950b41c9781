/*
 * Runs an event stream from end to end between an EventChannel on the host side and an
 * EventChannelListener on the application side. Messages cross an in-process messenger pair and
 * move only when the test drains the ManualTaskRunner, so a test can act while a message is still
 * queued. The listener sends listen and cancel, the host's stream handler accepts or refuses them,
 * and events come back through the sink it was given. Some cases go around one of the channel
 * objects and send raw bytes, to check what the other end makes of them.
 */
#include "engine/core/channels.h"

#include "tests/engine/core/codec_bytes.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillon::engine {
namespace {

constexpr const char* kChannel = "test/events";

// The host serves the stream and keeps the sink it was given; the application listens and
// records what arrives, in order, as text.
class EventChannelTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the sink and both channels go before the pair,
    // and the pair before the runner it was built on. The optionals let a test destroy one of them
    // early with reset().
    ManualTaskRunner runner;
    std::optional<InProcessMessengerPair> pair{std::in_place, runner};
    std::optional<EventChannel> host{std::in_place, pair->hostSide(), kChannel};
    std::optional<EventChannelListener> app{std::in_place, pair->appSide(), kChannel};

    // Filled by the stream handler on each listen, so it is null until the runner has delivered
    // the first one. A later listen replaces it and destroys the sink held before.
    std::unique_ptr<EventSink> sink;
    std::vector<EncodableValue> listenArguments;
    std::vector<EncodableValue> cancelArguments;
    // Whatever is set here is returned by the handlers: empty means accepted, a value means the
    // request is refused with that error. Set it before the request is delivered.
    std::optional<StreamHandlerError> refuseListen;
    std::optional<StreamHandlerError> refuseCancel;

    std::vector<EncodableValue> events;
    std::vector<MethodReply> errors;
    int done = 0;

    void SetUp() override {
        host->setStreamHandler(
            {[this](const EncodableValue& arguments, std::unique_ptr<EventSink> given) {
                 listenArguments.push_back(arguments);
                 // The sink is stored even when the listen is about to be refused, which lets a
                 // test check that a refused sink stays silent.
                 sink = std::move(given);
                 return refuseListen;
             },
             [this](const EncodableValue& arguments) {
                 cancelArguments.push_back(arguments);
                 return refuseCancel;
             }});
    }

    EventChannelListener::Callbacks record() {
        return {[this](const EncodableValue& event) { events.push_back(event); },
                [this](const MethodReply& error) { errors.push_back(error); },
                [this] { ++done; }};
    }

    // Returns after the whole exchange: the request, the host's handler, its answer and anything
    // sent meanwhile have been delivered.
    void listen(const EncodableValue& arguments = {}) {
        app->listen(arguments, record());
        runner.runUntilIdle();
    }
};

TEST_F(EventChannelTest, EventsArriveInOrderThenEndOfStream) {
    listen(EncodableMap{{"source", "mic"}});
    ASSERT_EQ(listenArguments.size(), 1u);
    EXPECT_EQ(listenArguments[0], EncodableValue(EncodableMap{{"source", "mic"}}));
    ASSERT_TRUE(sink);
    EXPECT_TRUE(app->listening());

    sink->success(ByteList{1, 2});
    sink->success(ByteList{3, 4});
    runner.runUntilIdle();
    EXPECT_EQ(events, (std::vector<EncodableValue>{ByteList{1, 2}, ByteList{3, 4}}));

    sink->endOfStream();
    // The end is still queued at this point, so the listener has not seen it yet. It is the sink
    // that must drop this event, having been closed by its own endOfStream().
    sink->success(ByteList{5});  // after the end: not sent
    runner.runUntilIdle();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_FALSE(app->listening());
    EXPECT_TRUE(errors.empty());
}

TEST_F(EventChannelTest, ErrorEventsDoNotEndTheStream) {
    listen();
    sink->error("device_lost", std::nullopt, EncodableMap{{"device", "USB"}});
    sink->success("after");
    runner.runUntilIdle();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, "device_lost");
    EXPECT_FALSE(errors[0].message.has_value());
    EXPECT_EQ(errors[0].details, EncodableValue(EncodableMap{{"device", "USB"}}));
    EXPECT_EQ(events, std::vector<EncodableValue>{"after"});
    EXPECT_TRUE(app->listening());
}

TEST_F(EventChannelTest, EventsSentDuringListenAreNotLost) {
    // This handler keeps nothing, so the sink dies when it returns. The answer to listen depends
    // on the returned value, so both events are sent before the listen is settled, and the
    // listener must already accept them.
    host->setStreamHandler({[](const EncodableValue&, std::unique_ptr<EventSink> given) {
                                given->success("hello");
                                given->endOfStream();
                                return std::optional<StreamHandlerError>();
                            },
                            nullptr});
    listen();
    EXPECT_EQ(events, std::vector<EncodableValue>{"hello"});
    EXPECT_EQ(done, 1);
}

TEST_F(EventChannelTest, CancelReachesTheHostAndSilencesTheSink) {
    listen();
    app->cancel("because");
    // The listener stops at once, before the host has heard of it; the cancel message itself
    // travels with the next run of the runner.
    EXPECT_FALSE(app->listening());
    runner.runUntilIdle();
    EXPECT_EQ(cancelArguments, std::vector<EncodableValue>{"because"});
    sink->success("ignored");
    sink->endOfStream();
    runner.runUntilIdle();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(done, 0);
}

TEST_F(EventChannelTest, EventsInFlightWhenCancelledAreDropped) {
    listen();
    // This event is queued ahead of the cancel, so the host sent it in good faith. It arrives
    // after the listener has stopped, and the listener has to discard it.
    sink->success("in flight");
    app->cancel();
    runner.runUntilIdle();
    EXPECT_TRUE(events.empty());
}

TEST_F(EventChannelTest, DestroyedListenerCancels) {
    listen();
    // The pair and the host are still there, so the cancel sent by the destructor can be delivered
    // and the host can release its source.
    app.reset();
    runner.runUntilIdle();
    EXPECT_EQ(cancelArguments.size(), 1u);
}

TEST_F(EventChannelTest, RefusedListenIsOneErrorAndNoStream) {
    refuseListen = StreamHandlerError{"no_device", "No microphone", EncodableValue()};
    listen();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, MethodReply::Kind::error);
    EXPECT_EQ(errors[0].code, "no_device");
    EXPECT_EQ(errors[0].message, std::optional<std::string>("No microphone"));
    EXPECT_FALSE(app->listening());
    // The handler refused but kept the sink. A refused stream never became active, so this must
    // not reach the application.
    sink->success("from a refused stream");
    runner.runUntilIdle();
    EXPECT_TRUE(events.empty());
}

TEST_F(EventChannelTest, ListenWithNobodyServingIsOneNotImplementedError) {
    // With the channel gone no handler serves the name. The listener must report that once and
    // must not go on waiting for events.
    host.reset();
    listen();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, MethodReply::Kind::notImplemented);
    EXPECT_FALSE(app->listening());
}

TEST_F(EventChannelTest, ListeningAgainRestartsTheStream) {
    listen("first");
    EventSink* firstSink = sink.get();
    // Moving the first sink out keeps it alive when the handler stores the second one, so it can
    // still be asked to send below.
    auto keptFirst = std::move(sink);
    // There is no cancel() in between, yet the host's cancel handler must run once for the first
    // stream, so that its source is released before it is replaced.
    app->listen("second", record());
    runner.runUntilIdle();
    EXPECT_EQ(cancelArguments.size(), 1u);
    EXPECT_EQ(listenArguments, (std::vector<EncodableValue>{"first", "second"}));
    ASSERT_TRUE(sink);
    EXPECT_NE(sink.get(), firstSink);
    // Both sinks send on the same channel name, so the listener could not tell the two events
    // apart. The replaced sink has to be silent by itself.
    keptFirst->success("old");
    sink->success("new");
    runner.runUntilIdle();
    EXPECT_EQ(events, std::vector<EncodableValue>{"new"});
}

TEST_F(EventChannelTest, SinkKeptPastItsChannelSendsNothing) {
    listen();
    // The messenger pair is still alive and could carry a message. What silences the sink is the
    // end of its channel, and the sink must notice that without touching the destroyed object.
    host.reset();
    sink->success("orphan");
    sink->endOfStream();
    runner.runUntilIdle();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(done, 0);
}

TEST_F(EventChannelTest, UndecodableEventIsAnErrorEvent) {
    listen();
    // Sent past the EventChannel, straight into the messenger, to give the listener bytes it
    // cannot decode. One bad event is reported as an error and the stream goes on.
    pair->hostSide().send(kChannel, test::bytes({0, 15}));
    runner.runUntilIdle();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, kDecodeErrorCode);
    EXPECT_TRUE(app->listening());
}

// One request sent as raw bytes and the envelope expected back. The code is empty where the reply
// is not an error.
struct RawCall {
    const char* name;
    ByteList message;
    MethodReply::Kind kind;
    const char* code;
};

// GoogleTest calls this to print the parameter; without it the struct would appear as a dump of
// its bytes.
void PrintTo(const RawCall& c, std::ostream* out) { *out << c.name; }

class EventChannelRawCalls : public EventChannelTest,
                             public ::testing::WithParamInterface<RawCall> {};

TEST_P(EventChannelRawCalls, HostAnswersOnce) {
    std::vector<ByteList> raw;
    // The listener object is bypassed, so these requests may come in an order or a form it would
    // not produce. Collecting the replies in a vector shows a second answer as well as a missing
    // one.
    pair->appSide().send(kChannel, GetParam().message,
                         [&](ByteList reply) { raw.push_back(std::move(reply)); });
    runner.runUntilIdle();
    ASSERT_EQ(raw.size(), 1u);
    const MethodReply reply = StandardMethodCodec::decodeEnvelope(raw[0]);
    EXPECT_EQ(reply.kind, GetParam().kind);
    EXPECT_EQ(reply.code, GetParam().code);
}

// The last argument turns each row's name into the test's suffix, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, EventChannelRawCalls,
    ::testing::Values(
        RawCall{"CancelWithoutListen", StandardMethodCodec::encodeMethodCall({"cancel", {}}),
                MethodReply::Kind::error, "no_active_stream"},
        RawCall{"UnknownMethod", StandardMethodCodec::encodeMethodCall({"pause", {}}),
                MethodReply::Kind::notImplemented, ""},
        RawCall{"Undecodable", test::bytes({7, 6, 'l', 'i', 's', 't', 'e', 'n'}),
                MethodReply::Kind::error, "decode_error"},
        RawCall{"Listen", StandardMethodCodec::encodeMethodCall({"listen", {}}),
                MethodReply::Kind::success, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventChannelTest, RefusedCancelStillEndsTheStream) {
    refuseCancel = StreamHandlerError{"busy", std::nullopt, EncodableValue()};
    std::vector<ByteList> raw;
    // Sent raw so that the reply to the cancel can be read directly. The listen comes first
    // because a cancel without an active stream is answered with no_active_stream instead of the
    // handler's own error.
    pair->appSide().send(kChannel, StandardMethodCodec::encodeMethodCall({"listen", {}}));
    pair->appSide().send(kChannel, StandardMethodCodec::encodeMethodCall({"cancel", {}}),
                         [&](ByteList reply) { raw.push_back(std::move(reply)); });
    runner.runUntilIdle();
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(StandardMethodCodec::decodeEnvelope(raw[0]).code, "busy");
    sink->success("after a refused cancel");
    runner.runUntilIdle();
    std::vector<ByteList> sent;
    // Replaces the listener's handler with one that records every message. The listener is not
    // listening here and would hide a stray event; this handler would show it.
    pair->appSide().setMessageHandler(kChannel, [&](ByteList m, BinaryMessenger::Reply) { sent.push_back(m); });
    sink->success("still silent");
    runner.runUntilIdle();
    EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace quillon::engine
