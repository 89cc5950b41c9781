// Tool runs over real HTTP: the whole-result run, the lazy event stream with its failures, and
// stopping a stream (cancel, dropping the reader) so that no reply outlives its reader.
#include "tests/app/core/api/api_client_fixture.h"

#include "app/core/api/api_exception.h"
#include "app/core/api/reply_text.h"
#include "app/core/api/transport_error.h"

#include <QTcpServer>
#include <QCoroTimer>
#include <QTimer>

#include <coroutine>
#include <exception>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;

// Every event of a stream, or its failure after the events before it.
struct StreamResult {
    std::vector<Json> events;
    // Null when the stream ended normally. Check it before rethrowing, because
    // std::rethrow_exception has undefined behaviour on a null pointer.
    std::exception_ptr error;
};

// The generator is taken by value so that the coroutine frame owns it. Callers pass temporaries,
// and a reference would not keep the stream alive for as long as the read needs it.
QCoro::Task<StreamResult> readAll(QCoro::AsyncGenerator<Json> stream) {
    StreamResult result;
    try {
        // The loop awaits the first event and each step after it, so a failure in the stream is
        // thrown here, when the events before it are already stored.
        QCORO_FOREACH(const Json& event, stream) { result.events.push_back(event); }
    } catch (...) {
        // Keeping the exception instead of letting it escape is what lets a test check both the
        // failure and the events that came before it.
        result.error = std::current_exception();
    }
    co_return result;
}

// Catching by reference also accepts types derived from E. A stream that ended normally gives
// false, and so does a failure of an unrelated type, which is swallowed here and not passed on.
template <typename E>
bool failedWith(const StreamResult& r) {
    if (!r.error) return false;
    try {
        std::rethrow_exception(r.error);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

std::string eventText(const Json& event) { return toJsonText(event); }

Json event(const char* json) { return parseJson(std::string_view(json)); }

// The placeholder segment lets one rule serve the stream request of whichever tool a test names.
const char* kStreamPath = "/api/v1/apps/{appId}/execute/stream";

TEST_F(ApiClientTest, ExecuteAppPostsTheInputsAndReadsTheResult) {
    const AppExecutionResult result =
        settle(client->executeApp("summarize", {{"text", "Hello there"}, {"tone", "brief"}}));
    // The stand-in's generic answer: the first line, then every other input it received.
    EXPECT_EQ(result.text(), "[summarize] Hello there\n\n- tone: brief");
    EXPECT_EQ(result.note(), "");
    EXPECT_EQ(lastRequest().request.target().toStdString(), "/api/v1/apps/summarize/execute");
    // The inputs are nested under "inputs" and keep the caller's order. The comparison is on raw
    // text, so a reordered member fails it.
    EXPECT_EQ(lastRequest().request.body.toStdString(),
              R"({"inputs":{"text":"Hello there","tone":"brief"}})");
}

TEST_F(ApiClientTest, ExecuteAppReportsTheBackendsErrorShape) {
    try {
        settle(client->executeApp("translate", {{"text", "x"}}));
        // FAIL() returns from the test when nothing was thrown. An exception of another type is
        // not caught below and fails the test through GoogleTest.
        FAIL() << "an unimplemented tool ran";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 501);
        EXPECT_EQ(e.code(), "app_not_implemented");
    }
}

TEST_F(ApiClientTest, CancelRunIsTrueOnlyForTheJsonValueTrue) {
    for (const auto& [body, expected] : std::vector<std::pair<const char*, bool>>{
             {R"({"cancelled":true})", true},
             {R"({"cancelled":"true"})", false},
             {R"({"cancelled":1})", false},
             {R"({})", false}}) {
        // Each rule answers one request, so every pass of the loop gets its own body and a spent
        // rule does not answer the next pass.
        server->script(ScriptRule::on("POST", "/api/v1/runs/{id}/cancel").forNext(1).answer(Response::json(event(body))));
        EXPECT_EQ(settle(client->cancelRun("run-9")), expected) << body;
    }
    // Looks at the last of the four cancels: the run id travels in the path alone and the POST has
    // no body.
    EXPECT_EQ(lastRequest().request.body.toStdString(), "");
}

TEST_F(ApiClientTest, TheStandInStreamDeliversDeltasThenTheResult) {
    const StreamResult r = settle(readAll(client->executeAppStream("summarize", {{"text", "one two"}})));
    ASSERT_FALSE(r.error);
    ASSERT_EQ(r.events.size(), 4u);  // "[summarize] ", "one ", "two", result
    std::string joined;
    // Stops before the last event, which is the result and has no delta text. Writing i + 1 <
    // size() avoids size() - 1, which would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < r.events.size(); ++i) {
        EXPECT_EQ(r.events[i]["event"], "delta");
        joined += r.events[i]["text"].get<std::string>();
    }
    EXPECT_EQ(joined, "[summarize] one two");
    EXPECT_EQ(r.events.back()["result"]["text"], "[summarize] one two");
    EXPECT_TRUE(r.events.back()["run_id"].is_string());
}

TEST_F(ApiClientTest, TheStreamRequestIsMadeOnlyWhenFirstRead) {
    auto stream = client->executeAppStream("summarize", {{"text", "x"}});
    // Gives an eagerly sent request time to reach the server. Without this wait the empty log
    // would prove nothing.
    processEventsFor(30ms);
    EXPECT_EQ(server->log().size(), 0u);
    // The generator can only be moved, and after this line the stream belongs to readAll.
    const StreamResult r = settle(readAll(std::move(stream)));
    EXPECT_FALSE(r.error);
    EXPECT_EQ(server->log().size(), 1u);
}

TEST_F(ApiClientTest, StreamEventsSurviveAnyCutOfTheBody) {
    // Mixes CRLF, a lone CR and LF as line ends, and "data:" with and without a space. The two
    // data lines in the middle have no blank line between them, yet each counts by itself: the
    // emoji delta is delivered and the array, not being an object, is dropped. The keep-alive
    // comment line gives no event, and the result is delivered although the body stops without a
    // line end.
    const QByteArray body =
        "data: {\"event\":\"delta\",\"text\":\"H\xc3\xa9\"}\r\n\r\n"
        "data:{\"event\":\"delta\",\"text\":\"\xf0\x9f\x98\x80\"}\r"
        "data: [\"skipped\"]\n"
        ": keep-alive\r\n"
        "data: {\"event\":\"result\",\"run_id\":\"r1\"}";
    const std::vector<std::string> expected = {R"({"event":"delta","text":"Hé"})",
                                               R"({"event":"delta","text":"😀"})",
                                               R"({"event":"result","run_id":"r1"})"};
    // With pieces of 1 the two bytes of é, the four of the emoji and each CR LF pair arrive
    // separately, so decoding and line splitting must carry state from one read to the next.
    // Pieces of 2 and 5 put the cuts elsewhere.
    for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(5), qsizetype(0)}) {
        server->script(ScriptRule::on("POST", kStreamPath)
                           .forNext(1)
                           .answer(Response::bytes(200, body, "text/event-stream"))
                           .deliver(Delivery().inPieces(piece, 1ms)));
        const StreamResult r = settle(readAll(client->executeAppStream("summarize", {})));
        ASSERT_FALSE(r.error) << "pieces of " << piece;
        std::vector<std::string> got;
        for (const Json& e : r.events) got.push_back(eventText(e));
        EXPECT_EQ(got, expected) << "pieces of " << piece;
    }
}

TEST_F(ApiClientTest, StreamErrorStatusIsAnApiExceptionFromTheBody) {
    server->script(ScriptRule::on("POST", kStreamPath)
                       .answer(Response::error(500, "llm_provider_error", "Provider down.")));
    const StreamResult r = settle(readAll(client->executeAppStream("summarize", {})));
    // Must stop the test on a mismatch: the rethrow below needs an error that is not null and is
    // of the type its one handler catches.
    ASSERT_TRUE(failedWith<ApiException>(r));
    try {
        std::rethrow_exception(r.error);
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message(), "Provider down.");
        EXPECT_EQ(e.statusCode(), 500);
        EXPECT_EQ(e.code(), "llm_provider_error");
    }
}

TEST_F(ApiClientTest, StreamBodyFormatErrorsComeAfterTheEventsBeforeThem) {
    // The first body breaks the JSON grammar. The second holds the byte 0xFF, which cannot occur
    // in UTF-8. Both start with a good event, which has no "event" member and is still handed on
    // as it is.
    for (const QByteArray& broken : {QByteArray("data: {\"n\":1}\n\ndata: nope\n\n"),
                                     QByteArray("data: {\"n\":1}\n\ndata: {\"t\":\"\xff\"}\n\n")}) {
        server->script(ScriptRule::on("POST", kStreamPath)
                           .forNext(1)
                           .answer(Response::bytes(200, broken, "text/event-stream")));
        const StreamResult r = settle(readAll(client->executeAppStream("summarize", {})));
        EXPECT_TRUE(failedWith<JsonFormatError>(r));
        ASSERT_EQ(r.events.size(), 1u);
        EXPECT_EQ(eventText(r.events[0]), R"({"n":1})");
    }
}

// Null gives an empty string and is not passed to describeException, so messages can be compared
// without checking for a failure first.
std::string messageOf(std::exception_ptr error) { return error ? describeException(error) : std::string(); }

TEST_F(ApiClientTest, UnreadableRepliesFailInTheUsersWordsNeverTheParsers) {
    // 4 << 20 is 4,194,304 bytes of text with neither a closing quote nor a line end, so no
    // complete line ever arrives. This is reported as an unreadable reply, while the complete line
    // that is not JSON, further down, gets the other message.
    const QByteArray endlessLine = "data: {\"event\":\"delta\",\"text\":\"" + QByteArray(4 << 20, 'x');
    server->script(ScriptRule::on("POST", kStreamPath)
                       .forNext(1)
                       .answer(Response::bytes(200, endlessLine, "text/event-stream")));
    const StreamResult longLine = settle(readAll(client->executeAppStream("summarize", {})));
    EXPECT_TRUE(failedWith<JsonFormatError>(longLine));
    EXPECT_EQ(messageOf(longLine.error), kUnreadableReplyMessage);

    server->script(ScriptRule::on("POST", kStreamPath)
                       .forNext(1)
                       .answer(Response::bytes(200, "data: this\n\n", "text/event-stream")));
    const StreamResult notJson = settle(readAll(client->executeAppStream("summarize", {})));
    EXPECT_EQ(messageOf(notJson.error), kUnexpectedPayloadMessage);

    // The whole-result fallback after such a stream.
    server->script(ScriptRule::on("POST", "/api/v1/apps/{appId}/execute")
                       .forNext(1)
                       .answer(Response::bytes(200, "this is not json", "application/json")));
    // Stays empty if nothing is thrown. The handler takes any std::exception, because the wording
    // is what counts here and not the type.
    std::string whole;
    try {
        settle(client->executeApp("summarize", {{"text", "x"}}));
    } catch (const std::exception& e) {
        whole = e.what();
    }
    EXPECT_EQ(whole, kUnexpectedPayloadMessage);
    // nlohmann/json begins its own exception texts with "[json.exception", so finding that would
    // mean the parser's message had leaked through.
    EXPECT_EQ(whole.find("json.exception"), std::string::npos);
}

TEST_F(ApiClientTest, ALongRefusalBodyIsReadOnlyUpToItsBound) {
    // Valid JSON if read whole, with a message of 3,145,728 characters. Because reading stops at
    // the bound, that message is not used: the exception falls back to a text built from the
    // status, and the status itself is kept.
    const QByteArray huge = "{\"message\": \"" + QByteArray(3 << 20, 'm') + "\"}";
    server->script(ScriptRule::on("POST", kStreamPath).forNext(1).answer(Response::bytes(500, huge, "application/json")));
    const StreamResult r = settle(readAll(client->executeAppStream("summarize", {})));
    ASSERT_TRUE(failedWith<ApiException>(r));
    try {
        std::rethrow_exception(r.error);
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message(), "Request failed (500)");
        EXPECT_EQ(e.statusCode(), 500);
    }
}

TEST_F(ApiClientTest, StreamTransportFailuresPassThroughUnchanged) {
    // Listening without a port number lets the system pick a free one. Once the probe is closed
    // nothing listens there, so connecting is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const std::string refused = "http://127.0.0.1:" + std::to_string(probe.serverPort());
    probe.close();
    auto elsewhere = makeClient(refused);
    EXPECT_TRUE(failedWith<TransportError>(settle(readAll(elsewhere->executeAppStream("summarize", {})))));

    // The JSON text of each event is 28 bytes. Forty bytes of body therefore hold the first event
    // with its framing but cannot hold both texts, which need 56, so exactly one event is
    // expected.
    server->script(ScriptRule::on("POST", kStreamPath)
                       .answer(Response::sse({event(R"({"event":"delta","text":"a"})"),
                                              event(R"({"event":"delta","text":"b"})")}))
                       .deliver(Delivery().resetAfter(40)));
    const StreamResult reset = settle(readAll(client->executeAppStream("summarize", {})));
    // The events before the cut arrive. Qt reports a reset chunked body as a network error most
    // of the time, but now and then as a clean end; either way the stream stops there, and a
    // failure it reports is the transport's own.
    EXPECT_EQ(reset.events.size(), 1u);
    if (reset.error) {
        EXPECT_TRUE(failedWith<TransportError>(reset)) << describeException(reset.error);
    }
}

TEST_F(ApiClientTest, NoReplyHeadInTimeIsATimeoutAndTheRequestIsAborted) {
    setTimeLimitScale(0.001);  // 240 ms to the head
    server->script(ScriptRule::on("POST", kStreamPath).deliver(Delivery().stallBeforeHead()));
    EXPECT_TRUE(failedWith<TimeoutError>(settle(readAll(client->executeAppStream("summarize", {})))));
    // Checks the server's side of the exchange: the client must close the connection, not merely
    // stop waiting for it.
    EXPECT_TRUE(waitForEnd(ExchangeEnd::clientClosed));
}

TEST_F(ApiClientTest, TheHeadLimitDoesNotCutABodyThatKeepsComing) {
    // At this scale the silence limit is also 480 ms and the whole-body limit 3.6 s, going by the
    // scaled figures in the next test. Steps of 100 ms and a body of 800 ms respect both, so only
    // a head limit wrongly applied to the body could end this stream.
    setTimeLimitScale(0.002);  // 480 ms to the head, which comes after 100 ms
    std::vector<Json> events;
    for (int i = 0; i < 8; ++i) events.push_back(Json{{"event", "delta"}, {"text", std::to_string(i)}});
    server->script(ScriptRule::on("POST", kStreamPath)
                       .answer(Response::sse(events))
                       .deliver(Delivery().withHeadDelay(100ms).inPieces(0, 100ms)));  // ~800 ms of body
    const StreamResult r = settle(readAll(client->executeAppStream("summarize", {})));
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.events.size(), 8u);
}

// A stream that falls silent after its head, or that trickles on past its whole limit, ends
// as a time-out (the shell then falls back to the whole result) and its reply is aborted.
TEST_F(ApiClientTest, AStreamSilentForTheIdleLimitOrLongerThanTheWholeLimitTimesOut) {
    std::vector<Json> events;
    for (int i = 0; i < 8; ++i) events.push_back(Json{{"event", "delta"}, {"text", std::to_string(i)}});
    struct Case {
        const char* name;
        // Multiplies all the time limits together. 0.001 gives 240 ms of silence, so the full
        // limit is 240 s, and 0.0002 makes that 48 ms.
        double scale;
        Delivery delivery;
    };
    const std::vector<Case> cases = {
        // 240 ms of silence allowed; the body stops after its first event.
        {"SilentAfterTheFirstEvent", 0.001, Delivery().stallAfter(Response::sseEventBytes(events[0]).size())},
        {"SilentRightAfterTheHead", 0.001, Delivery().stallAfter(0)},
        // 360 ms for the whole body, a byte every 10 ms: never silent for the idle limit of 48 ms,
        // but it would take seconds.
        {"TrickledPastTheWholeLimit", 0.0002, Delivery().inPieces(1, 10ms)},
    };
    for (const Case& c : cases) {
        // The rule scripted below is not limited by forNext, so it has to be cleared before the
        // next case scripts its own.
        server->reset();
        setTimeLimitScale(c.scale);
        server->script(ScriptRule::on("POST", kStreamPath).answer(Response::sse(events)).deliver(c.delivery));
        const StreamResult r = settle(readAll(client->executeAppStream("summarize", {})));
        EXPECT_TRUE(failedWith<TimeoutError>(r)) << c.name;
        // Only "fewer than all eight" is required, since how many events a trickled body completes
        // depends on timing.
        EXPECT_LT(r.events.size(), events.size()) << c.name;
        EXPECT_TRUE(waitForEnd(ExchangeEnd::clientClosed)) << c.name;
    }
}

// Reads the first event, then waits for the next one, which a stalled stream never sends.
QCoro::Task<> readFirstThenWait(QCoro::AsyncGenerator<Json> stream, int& events, bool& ended) {
    QCORO_FOREACH(const Json& e, stream) {
        (void)e;
        ++events;
    }
    // Reached only on a normal end, because an exception would skip it. So ended also shows that
    // cancelling is not reported as a failure.
    ended = true;
}

TEST_F(ApiClientTest, CancellingAStalledStreamEndsTheReadAndAbortsTheReply) {
    const Json first = event(R"({"event":"delta","run_id":"r7","text":"a"})");
    server->script(ScriptRule::on("POST", kStreamPath)
                       .answer(Response::sse({first, event(R"({"event":"delta","text":"b"})")}))
                       .deliver(Delivery().stallAfter(Response::sseEventBytes(first).size())));
    StreamCancellation cancel;
    int events = 0;
    bool ended = false;
    // The detached reader writes to these two locals by reference, so the test must see it finish
    // before returning. The wait for ended below does that.
    runDetached(readFirstThenWait(client->executeAppStream("summarize", {}, cancel), events, ended));
    ASSERT_TRUE(waitUntil([&] { return events == 1; }, 3s));
    processEventsFor(20ms);
    EXPECT_FALSE(ended) << "the stream is stalled";
    cancel.cancel();
    // cancel() leaves the reader to be resumed later from the event loop, so the reader's code
    // does not run inside the call that cancels it.
    EXPECT_FALSE(ended) << "the reader is not resumed inside cancel()";
    EXPECT_TRUE(waitUntil([&] { return ended; }, 3s));
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(waitForEnd(ExchangeEnd::clientClosed));
}

TEST_F(ApiClientTest, CancellingBeforeTheFirstReadMakesNoRequest) {
    StreamCancellation cancel;
    cancel.cancel();
    const StreamResult r = settle(readAll(client->executeAppStream("summarize", {}, cancel)));
    // Cancelling ends the stream cleanly even before it has started, whereas reading after the
    // client was closed is a failure, as the last test shows.
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(server->log().size(), 0u);
}

TEST_F(ApiClientTest, AReaderThatStopsReadingReleasesTheReply) {
    // The lambda captures nothing, so its coroutine does not depend on the closure object. The
    // stream is a parameter and is destroyed with the coroutine.
    auto firstOnly = [](QCoro::AsyncGenerator<Json> stream) -> QCoro::Task<std::string> {
        auto it = co_await stream.begin();
        co_return eventText(*it);  // the stream is dropped here, mid-run
    };
    // Full limits, so that no time-out can be what closes the reply. Only dropping the stream is
    // left as the cause.
    setTimeLimitScale(1.0);
    const std::string first =
        settle(firstOnly(client->executeAppStream("summarize", {{"text", "many words to stream here"}})));
    EXPECT_NE(first.find("delta"), std::string::npos);
    EXPECT_TRUE(waitForCloseMidReply());
}

// A coroutine whose frame the test destroys while it is suspended: what happens to a reader
// whose owner goes away while it waits for an event.
struct DestroyableReader {
    struct promise_type {
        DestroyableReader get_return_object() {
            return DestroyableReader{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        // The body runs at once, up to its first real wait, so creating the reader is enough to
        // start the stream.
        std::suspend_never initial_suspend() noexcept { return {}; }
        // A finished frame stays allocated until the destructor below destroys it. If it freed
        // itself at the end, handle would dangle and be destroyed a second time.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // There is no place to keep an exception, so a stream failure that reaches this coroutine
        // ends the whole test program.
        void unhandled_exception() { std::terminate(); }
    };
    explicit DestroyableReader(std::coroutine_handle<promise_type> h) : handle(h) {}
    // Empties the source so that exactly one object destroys the frame. make_unique relies on this
    // when it moves the returned reader to the heap.
    DestroyableReader(DestroyableReader&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    DestroyableReader& operator=(DestroyableReader&&) = delete;
    ~DestroyableReader() {
        // Destroying a suspended coroutine runs the destructors of its locals and parameters, and
        // so releases the stream that the frame owns.
        if (handle) handle.destroy();
    }
    std::coroutine_handle<promise_type> handle;
};

DestroyableReader readForever(QCoro::AsyncGenerator<Json> stream, int& events) {
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) ++events;
}

TEST_F(ApiClientTest, DestroyingAReaderThatWaitsOnAStalledStreamAbortsTheReply) {
    const Json first = event(R"({"event":"delta","text":"a"})");
    server->script(ScriptRule::on("POST", kStreamPath)
                       .answer(Response::sse({first, event(R"({"event":"delta","text":"b"})")}))
                       .deliver(Delivery().stallAfter(Response::sseEventBytes(first).size())));
    int events = 0;
    // Held by pointer so that the test can choose the moment of destruction, while the frame is
    // waiting for the second event.
    auto reader = std::make_unique<DestroyableReader>(
        readForever(client->executeAppStream("summarize", {}), events));
    ASSERT_TRUE(waitUntil([&] { return events == 1; }, 3s));
    processEventsFor(20ms);
    reader.reset();
    EXPECT_TRUE(waitForEnd(ExchangeEnd::clientClosed));
    processEventsFor(20ms);  // nothing resumes the destroyed frame
    EXPECT_EQ(events, 1);
}

TEST_F(ApiClientTest, AStreamWhoseClientIsDestroyedBetweenEventsFails) {
    // The coroutine reaches the fixture through the closure's captured this, so the lambda is a
    // named local that outlives the settle call below.
    auto readOnAfterTheClientIsGone = [this](QCoro::AsyncGenerator<Json> stream) -> QCoro::Task<bool> {
        auto it = co_await stream.begin();
        // The stream outlives its client here. The next step must then throw a TransportError and
        // not use the client that is gone.
        client.reset();
        co_await QCoro::sleepFor(20ms);  // the client's deferred deletions run
        try {
            co_await ++it;
        } catch (const TransportError&) {
            co_return true;
        }
        // Reached if the stream goes on or ends cleanly. Eight letters leave deltas unread after
        // the first, so a clean end would hide a lost answer.
        co_return false;
    };
    EXPECT_TRUE(settle(readOnAfterTheClientIsGone(
        client->executeAppStream("summarize", {{"text", "a b c d e f g h"}}))));
}

TEST_F(ApiClientTest, AStreamReadAfterTheClientClosedFails) {
    auto stream = client->executeAppStream("summarize", {});
    client->close();
    EXPECT_TRUE(failedWith<TransportError>(settle(readAll(std::move(stream)))));
    // The failure comes from the closed client itself: no request reached the server.
    EXPECT_EQ(server->log().size(), 0u);
}

}  // namespace
}  // namespace quillon::test
