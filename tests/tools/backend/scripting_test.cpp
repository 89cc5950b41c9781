// Scripted replies and faults, as a client sees them over real HTTP.
#include "tests/support/qt_test_support.h"
#include "tests/tools/backend/backend_fixture.h"
#include "tests/tools/backend/raw_http_client.h"
#include "tools/backend/live_body.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillon::backend::test {
namespace {

using quillon::test::waitUntil;

// Drives the backend's scripted rules from the client side: a rule names a method and path, and
// may replace the reply or delay, split, stall or reset its delivery. Tests install a rule or a
// route first, then send requests through the network access manager or a raw socket, and compare
// what the client saw with the entry in the backend's log. The two sides notice the end of an
// exchange at different moments, so log checks that depend on it poll with a time limit. The last
// tests use a live body, which a route goes on writing to after it has returned its response.
class BackendScriptingTest : public BackendTest {
protected:
    // A count other than one fails the test here but does not stop it; with two entries the first
    // is still returned.
    const LoggedRequest& onlyEntry() const {
        EXPECT_EQ(backend->log().size(), 1u);
        return backend->log().entries().front();
    }
    // Polls the newest entry, since the client can see its reply end before the backend has
    // recorded how the exchange ended. The emptiness check has to come first because back() needs
    // an element. A timeout returns false, so the caller must assert on the result.
    bool waitForEnd(ExchangeEnd end) {
        return waitUntil([&] { return !backend->log().entries().empty() && backend->log().entries().back().end == end; },
                         kRequestLimit);
    }
};

TEST_F(BackendScriptingTest, ScriptedStatusAndBodyApplyForTheGivenNumberOfRequests) {
    // The id that script() returns is kept because the log names the rule that shaped each reply
    // by it.
    const quint64 id = backend->script(ScriptRule::on("GET", QStringLiteral("/health"))
                                           .forNext(2)
                                           .answer(Response::error(503, "down", "Scripted outage.")));
    for (int i = 0; i < 2; ++i) {
        const HttpResult scripted = get(QStringLiteral("/health"));
        EXPECT_EQ(scripted.status, 503);
        EXPECT_EQ(scripted.json()["error"]["code"], "down");
    }
    // The rule covered two requests, so the third reaches the real route again.
    EXPECT_EQ(get(QStringLiteral("/health")).status, 200);

    ASSERT_EQ(backend->log().size(), 3u);
    EXPECT_EQ(backend->log().entries()[0].scriptId, id);
    EXPECT_EQ(backend->log().entries()[0].status, 503);
    // Id 0 means that no script touched the request; index 2 is the third request, sent after the
    // rule was used up.
    EXPECT_EQ(backend->log().entries()[2].scriptId, 0u);
}

TEST_F(BackendScriptingTest, PathPatternsAndAnyMethodMatch) {
    // A real route sits on the same pattern, so the 202 below shows that a script wins over a
    // registered route.
    backend->router().post(QStringLiteral("/api/v1/apps/{appId}/execute"),
                           [](const Request&) { return Response::json(Json::object()); });
    // The method "*" takes in POST, and {appId} matches both summarize and ask_ai. Without
    // forNext() the one rule serves both requests.
    backend->script(ScriptRule::on("*", QStringLiteral("/api/v1/apps/{appId}/execute")).answer(Response::empty(202)));
    FetchOptions post;
    post.method = "POST";
    post.body = "{}";
    EXPECT_EQ(fetch(nam, url(QStringLiteral("/api/v1/apps/summarize/execute")), post).status, 202);
    EXPECT_EQ(fetch(nam, url(QStringLiteral("/api/v1/apps/ask_ai/execute")), post).status, 202);
}

TEST_F(BackendScriptingTest, HeadDelayHoldsBackTheWholeReply) {
    constexpr auto kDelay = 200ms;
    // No answer() is given, so the rule changes only the delivery and the body still comes from
    // the route.
    backend->script(ScriptRule::on("GET", QStringLiteral("/health")).forNext(1).deliver(Delivery().withHeadDelay(kDelay)));

    const HttpResult delayed = get(QStringLiteral("/health"));
    EXPECT_EQ(delayed.status, 200);
    EXPECT_EQ(delayed.json()["status"], "ok") << "the real route still answers";
    // The head itself must be late: a delay placed between head and body would pass the finish
    // check but fail here.
    EXPECT_GE(delayed.headAtMs, kDelay.count());
    EXPECT_GE(delayed.finishedAtMs, kDelay.count());
}

TEST_F(BackendScriptingTest, BodyDelayComesAfterTheHead) {
    constexpr auto kDelay = 150ms;
    backend->script(ScriptRule::on("GET", QStringLiteral("/health")).deliver(Delivery().withBodyDelay(kDelay)));

    // The raw client shows the bytes as they arrive, which is needed to catch the moment when the
    // head is there and the body is not.
    RawHttpClient raw;
    ASSERT_TRUE(raw.connectTo(backend->port()));
    QElapsedTimer clock;
    // Started before the request goes out, so the measured time contains the whole delay; started
    // after the head, it could come out below 150 ms.
    clock.start();
    raw.send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(raw.waitFor([](const QByteArray& r) { return r.contains("\r\n\r\n"); }));
    // Ending in the blank line means that no byte of the body has come yet.
    EXPECT_TRUE(raw.received().endsWith("\r\n\r\n")) << "the head comes alone";
    ASSERT_TRUE(raw.waitFor([](const QByteArray& r) { return r.endsWith("}"); }));
    EXPECT_GE(clock.elapsed(), kDelay.count());
}

TEST_F(BackendScriptingTest, PacedChunksArriveInSeveralReads) {
    // 36 bytes cut into tens give pieces of 10, 10, 10 and 6: four pieces with three intervals,
    // about 90 ms.
    const QByteArray body = "0123456789abcdefghijklmnopqrstuvwxyz";
    backend->script(ScriptRule::on("GET", QStringLiteral("/slow"))
                        .answer(Response::bytes(200, body, "text/plain"))
                        .deliver(Delivery().inPieces(10, 30ms)));

    // A socket on this thread sees each piece as its own read; the network access manager reads
    // on a thread of its own and may merge pieces, so with it only the timing is checked.
    RawHttpClient raw;
    ASSERT_TRUE(raw.connectTo(backend->port()));
    raw.send("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(raw.waitFor([&](const QByteArray& r) { return r.endsWith(body); }));
    // Cutting the body into pieces does not change the declared length, which is that of the whole
    // body.
    EXPECT_TRUE(raw.received().contains("Content-Length: 36\r\n"));
    EXPECT_GE(raw.reads(), 4) << "the head with the first piece, then three more 30 ms apart";

    // The rule has no request limit, so the same script answers this second request too.
    const HttpResult result = get(QStringLiteral("/slow"));
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, body);
    EXPECT_GE(result.finishedAtMs, 3 * 30) << "three intervals between four pieces";
}

TEST_F(BackendScriptingTest, EventStreamIsChunkedAndPacedOneEventAtATime) {
    Response stream = Response::sse({Json::parse(R"({"event": "delta", "text": "Hel", "run_id": "r1"})"),
                                     Json::parse(R"({"event": "delta", "text": "lo"})"),
                                     Json::parse(R"({"event": "result", "result": {"text": "Hello"}})")});
    // Pacing can also be set on the response itself instead of through deliver(). Each event is
    // one piece here, so three events take two intervals, 60 ms.
    stream.delivery.chunkInterval = 30ms;
    backend->script(ScriptRule::on("POST", QStringLiteral("/api/v1/apps/{appId}/execute/stream")).answer(stream));

    FetchOptions options;
    options.method = "POST";
    options.body = R"({"inputs": {"text": "x"}})";
    options.headers = {{"Accept", "text/event-stream"}};
    const HttpResult result = fetch(nam, url(QStringLiteral("/api/v1/apps/summarize/execute/stream")), options);

    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.header("Content-Type"), "text/event-stream");
    EXPECT_EQ(result.header("Transfer-Encoding"), "chunked");
    // Events are written as compact JSON, so the spaces of the literals above are gone, while the
    // keys keep their written order: run_id stays after text. A blank line closes each event.
    EXPECT_EQ(result.body,
              "data: {\"event\":\"delta\",\"text\":\"Hel\",\"run_id\":\"r1\"}\n\n"
              "data: {\"event\":\"delta\",\"text\":\"lo\"}\n\n"
              "data: {\"event\":\"result\",\"result\":{\"text\":\"Hello\"}}\n\n");
    EXPECT_GE(result.finishedAtMs, 2 * 30) << "two intervals between three events";
}

TEST_F(BackendScriptingTest, ResetBeforeTheHeadFailsTheClientsRequest) {
    // Every request, since a client may resend a request whose connection died before any reply.
    backend->script(ScriptRule::on("GET", QStringLiteral("/api/v1/apps")).deliver(Delivery().resetBeforeHead()));

    const HttpResult result = get(QStringLiteral("/api/v1/apps"));
    EXPECT_EQ(result.error, QNetworkReply::RemoteHostClosedError);
    // No head arrived, so there is no HTTP status to report and it stays 0.
    EXPECT_EQ(result.status, 0);
    // onlyEntry() would be wrong here, since a resent request adds a second log entry.
    ASSERT_FALSE(backend->log().entries().empty());
    EXPECT_EQ(backend->log().entries().front().end, ExchangeEnd::reset);
}

TEST_F(BackendScriptingTest, ResetMidBodySendsTheHeadAndTheGivenBytesThenATcpReset) {
    // The head promises 64 bytes but the connection is reset after 10, so the client can tell that
    // the body is incomplete.
    backend->script(ScriptRule::on("GET", QStringLiteral("/api/v1/apps"))
                        .answer(Response::bytes(200, QByteArray(64, 'x'), "text/plain"))
                        .deliver(Delivery().resetAfter(10)));

    // A plain socket, since only the system call tells a reset from an orderly close (and
    // QNetworkAccessManager may even finish a reply cut this way without an error).
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(backend->port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The socket does not block, so connect() returns before the connection stands and send()
    // fails until it does. Retrying the send therefore also waits for the connection. MSG_NOSIGNAL
    // turns a broken connection into an error return instead of a SIGPIPE that would end the test
    // program.
    ASSERT_TRUE(waitUntil([&] {
        const QByteArray request = "GET /api/v1/apps HTTP/1.1\r\nHost: x\r\n\r\n";
        return ::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) == request.size();
    }, kRequestLimit));

    QByteArray received;
    int readError = 0;
    // Reads until the connection ends. readError stays 0 while data may still come, becomes -1 on
    // an orderly close and otherwise holds the errno of the failed read; EAGAIN only means that
    // nothing is there yet.
    ASSERT_TRUE(waitUntil([&] {
        char buffer[4096];
        const auto n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) received.append(buffer, n);
        if (n == 0) readError = -1;  // an orderly close
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) readError = errno;
        return readError != 0;
    }, kRequestLimit));
    ::close(fd);

    EXPECT_EQ(readError, ECONNRESET);
    EXPECT_TRUE(received.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(received.contains("Content-Length: 64\r\n"));
    // Exactly ten body bytes must follow the blank line; an eleventh would break the match.
    EXPECT_TRUE(received.endsWith("\r\n\r\n" + QByteArray(10, 'x'))) << received.toStdString();
    EXPECT_EQ(onlyEntry().end, ExchangeEnd::reset);
}

TEST_F(BackendScriptingTest, StallSendsPartOfTheBodyThenWaitsUntilTheClientLeaves) {
    // "first-part|" is 11 bytes long, so the stall falls right after the bar.
    backend->script(ScriptRule::on("GET", QStringLiteral("/stall"))
                        .answer(Response::bytes(200, "first-part|never-sent", "text/plain"))
                        .deliver(Delivery().stallAfter(11)));
    // Set up before the request, so that no signal of the exchange is missed.
    QSignalSpy finished(backend.get(), &StandInBackend::exchangeFinished);

    FetchOptions options;
    QByteArray seen;
    // The part may come in several reads, so they are gathered and the client leaves only once all
    // 11 bytes are there. A stalled reply never finishes by itself; the abort is what lets fetch()
    // return.
    options.onData = [&seen](QNetworkReply* reply, const QByteArray& piece) {
        seen += piece;
        if (seen == "first-part|") reply->abort();
    };
    const HttpResult result = fetch(nam, url(QStringLiteral("/stall")), options);

    EXPECT_EQ(result.error, QNetworkReply::OperationCanceledError);
    EXPECT_EQ(seen, "first-part|");
    ASSERT_TRUE(waitForEnd(ExchangeEnd::clientClosed));
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(BackendScriptingTest, ClientThatGivesUpDuringADelayIsRecordedAsClosed) {
    // Two seconds leave ample time to abort while the head is still held back.
    backend->script(ScriptRule::on("GET", QStringLiteral("/health")).deliver(Delivery().withHeadDelay(2s)));
    QNetworkReply* reply = nam.get(QNetworkRequest(url(QStringLiteral("/health"))));
    // The request is logged when it arrives, not when it is answered, so its entry can be seen as
    // open during the delay.
    ASSERT_TRUE(waitUntil([&] { return backend->log().size() == 1; }, kRequestLimit));
    EXPECT_EQ(onlyEntry().end, ExchangeEnd::open);

    reply->abort();
    EXPECT_TRUE(waitForEnd(ExchangeEnd::clientClosed));
    reply->deleteLater();
}

TEST_F(BackendScriptingTest, CompletedRepliesAreRecordedAsCompleted) {
    get(QStringLiteral("/health"));
    ASSERT_TRUE(waitForEnd(ExchangeEnd::completed));
}

TEST_F(BackendScriptingTest, LiveBodyStreamsWhatTheRouteWritesAndTellsItWhenTheClientLeaves) {
    // The test keeps its own share of the live body, so it can still ask clientGone() after the
    // exchange is over.
    std::shared_ptr<LiveBody> live;
    bool routeToldClientGone = false;
    // Declared after the live body and the flag, so it is destroyed before them and its timeout
    // can't reach a body that is gone.
    QTimer producer;
    producer.setInterval(20ms);
    backend->router().post(QStringLiteral("/api/v1/apps/{appId}/execute/stream"), [&](const Request&) {
        Response response = Response::liveSse();
        live = response.live;
        // Written before the response is returned, so the event has to be held and sent first once
        // the reply starts.
        live->writeEvent(Json::parse(R"({"event": "delta", "text": "a", "run_id": "run-1"})"));
        // Stopping the timer here ends the writing once nobody is listening.
        live->onClientGone([&] {
            routeToldClientGone = true;
            producer.stop();
        });
        QObject::connect(&producer, &QTimer::timeout, [&] { live->writeEvent(Json::parse(R"({"event": "delta", "text": "b"})")); });
        producer.start();
        return response;
    });

    FetchOptions options;
    options.method = "POST";
    options.body = "{}";
    int events = 0;
    // One read may carry several events, so the markers are counted rather than the calls, and the
    // limit is a minimum: the count can step from 2 to 4.
    options.onData = [&events](QNetworkReply* reply, const QByteArray& piece) {
        events += static_cast<int>(piece.count("data: "));
        if (events >= 3) reply->abort();
    };
    const HttpResult result = fetch(nam, url(QStringLiteral("/api/v1/apps/summarize/execute/stream")), options);

    EXPECT_EQ(result.status, 200);
    EXPECT_TRUE(result.body.startsWith("data: {\"event\":\"delta\",\"text\":\"a\",\"run_id\":\"run-1\"}\n\n"));
    EXPECT_GE(events, 3);
    ASSERT_TRUE(waitUntil([&] { return routeToldClientGone; }, kRequestLimit));
    EXPECT_TRUE(live->clientGone());
    EXPECT_EQ(onlyEntry().end, ExchangeEnd::clientClosed);
}

TEST_F(BackendScriptingTest, LiveBodyEndsTheReplyAtFinish) {
    backend->router().get(QStringLiteral("/live"), [](const Request&) {
        Response response = Response::liveSse();
        auto live = response.live;
        // The callback runs after the handler has returned, so it captures the shared pointer by
        // value to keep the body alive until then.
        QTimer::singleShot(20ms, [live] {
            live->writeEvent(Json::parse(R"({"event": "cancelled"})"));
            // An event stream has no length known in advance, so finish() is what tells the client
            // that the reply is complete; the fetch then returns without an error.
            live->finish();
        });
        return response;
    });
    const HttpResult result = get(QStringLiteral("/live"));
    EXPECT_EQ(result.error, QNetworkReply::NoError);
    EXPECT_EQ(result.body, "data: {\"event\":\"cancelled\"}\n\n");
    EXPECT_EQ(onlyEntry().end, ExchangeEnd::completed);
}

}  // namespace
}  // namespace quillon::backend::test
