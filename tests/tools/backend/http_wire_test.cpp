// The HTTP/1.1 wire as a raw client writes it: keep-alive, pipelining, framing, malformed
// requests, and the WebSocket upgrade.
#include "tests/support/qt_test_support.h"
#include "tests/tools/backend/backend_fixture.h"
#include "tests/tools/backend/raw_http_client.h"

#include <QWebSocket>

namespace quillon::backend::test {
namespace {

using quillon::test::waitUntil;

// Adds a raw connection to the running backend, so that tests choose the exact bytes of a request
// and see the exact bytes of the answer.
class BackendWireTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        ASSERT_TRUE(client.connectTo(backend->port()));
    }
    RawHttpClient client;
};

TEST_F(BackendWireTest, KeepsTheConnectionForTheNextRequest) {
    client.send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(client.waitFor([](const QByteArray& r) { return r.contains("\"checks\""); }));
    // Sent only once the first answer has arrived, so this is plain reuse of the connection;
    // pipelining has its own test.
    client.send("GET /api/v1/apps HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(client.waitFor([](const QByteArray& r) { return r.contains("\"apps\""); }));
    EXPECT_FALSE(client.closedByServer());
    EXPECT_EQ(client.responsesReceived(), 2);
}

TEST_F(BackendWireTest, ConnectionCloseIsHonouredAfterTheReply) {
    client.send("GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(client.waitClosed());
    EXPECT_TRUE(client.received().startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(client.received().contains("\r\nConnection: close\r\n"));
    // The closing brace at the very end shows that the JSON body was written out before the
    // connection was closed.
    EXPECT_TRUE(client.received().endsWith("}"));
}

TEST_F(BackendWireTest, PipelinedRequestsAreAnsweredInOrder) {
    // Both requests go out in one write, so the second is already waiting while the first is
    // handled. Finding the apps body ahead of the health body proves the order.
    client.send("GET /api/v1/apps HTTP/1.1\r\nHost: x\r\n\r\nGET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(client.waitFor([&](const QByteArray&) { return client.received().contains("\"checks\""); }));
    EXPECT_LT(client.received().indexOf("\"apps\""), client.received().indexOf("\"checks\""));
}

TEST_F(BackendWireTest, ReadsChunkedRequestBodies) {
    // The chunks hold 6, 13 (hex d) and 1 bytes, which join to the 20-byte body checked below. The
    // cuts fall inside a key and before the last brace, and the chunk extension and the trailer
    // must be skipped without ending up in the body.
    client.send("POST /api/v1/echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                "6\r\n{\"mess\r\n"
                "d;ext=1\r\nage\":\"chunky\"\r\n"
                "1\r\n}\r\n"
                "0\r\nX-Trailer: t\r\n\r\n");
    ASSERT_TRUE(client.waitFor([](const QByteArray& r) { return r.contains("\"message\":\"chunky\""); }));
    ASSERT_EQ(backend->log().size(), 1u);
    EXPECT_EQ(backend->log().entries()[0].request.body, "{\"message\":\"chunky\"}");
}

TEST_F(BackendWireTest, AnswersExpectContinueBeforeTheBody) {
    // Only the head is sent, announcing the 15 bytes that follow later. A server that waited for
    // the body before its 100 would leave both sides waiting.
    client.send("POST /api/v1/echo HTTP/1.1\r\nHost: x\r\nContent-Length: 15\r\nExpect: 100-continue\r\n\r\n");
    ASSERT_TRUE(client.waitFor([](const QByteArray& r) { return r.startsWith("HTTP/1.1 100 Continue\r\n\r\n"); }));
    client.send("{\"message\":\"m\"}");
    ASSERT_TRUE(client.waitFor([](const QByteArray& r) { return r.contains("HTTP/1.1 200 OK"); }));
}

struct MalformedCase {
    const char* name;
    QByteArray request;
    // A prefix of the answer, ending after the status code and its space, so the reason phrase is
    // left open.
    QByteArray statusLine;
};
// Named in test output by its case name rather than its bytes.
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }


// Takes the connected client from the wire fixture and one row of the table below as its
// parameter.
class BackendMalformedRequestTest : public BackendWireTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(BackendMalformedRequestTest, IsRefusedAndTheConnectionClosed) {
    client.send(GetParam().request);
    // After a request it cannot frame, the server cannot know where the next one starts, so
    // closing is part of the expected answer.
    ASSERT_TRUE(client.waitClosed());
    EXPECT_TRUE(client.received().startsWith(GetParam().statusLine)) << client.received().toStdString();
    EXPECT_TRUE(client.received().contains("{\"error\":{\"code\":"));
    // A request refused while it is being read never becomes an exchange, so the log stays empty.
    EXPECT_EQ(backend->log().size(), 0u);
}

// Most rows break a single rule of the request line, the headers or the framing. In tooLarge the
// announced length alone must bring the 413, as no body follows. In hugeHead 70 KiB arrive without
// a line end, so the 431 has to come while the head is still incomplete.
INSTANTIATE_TEST_SUITE_P(
    Wire, BackendMalformedRequestTest,
    ::testing::Values(
        MalformedCase{"requestLine", "GARBAGE\r\n\r\n", "HTTP/1.1 400 "},
        MalformedCase{"notAPath", "GET health HTTP/1.1\r\n\r\n", "HTTP/1.1 400 "},
        MalformedCase{"version", "GET / HTTP/2.0\r\n\r\n", "HTTP/1.1 505 "},
        MalformedCase{"headerLine", "GET / HTTP/1.1\r\nno colon here\r\n\r\n", "HTTP/1.1 400 "},
        MalformedCase{"contentLength", "POST / HTTP/1.1\r\nContent-Length: ten\r\n\r\n", "HTTP/1.1 400 "},
        MalformedCase{"twoContentLengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", "HTTP/1.1 400 "},
        MalformedCase{"tooLarge", "POST / HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n", "HTTP/1.1 413 "},
        MalformedCase{"chunkSize", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", "HTTP/1.1 400 "},
        MalformedCase{"transferEncoding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", "HTTP/1.1 501 "},
        MalformedCase{"hugeHead", "GET / HTTP/1.1\r\nX: " + QByteArray(70 * 1024, 'a'), "HTTP/1.1 431 "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackendWireTest, CloseDelimitedBodyEndsWithTheConnection) {
    Response response = Response::bytes(200, "until the end", "text/plain");
    // With this framing neither a length nor chunks mark the end of the body; the close does. That
    // is why the test waits for the close, and why the body must follow the blank line with no
    // chunk size before it.
    response.framing = BodyFraming::untilClose;
    backend->script(ScriptRule::on("GET", QStringLiteral("/c")).answer(response));
    client.send("GET /c HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(client.waitClosed());
    EXPECT_FALSE(client.received().contains("Content-Length"));
    EXPECT_TRUE(client.received().endsWith("\r\n\r\nuntil the end"));
}

TEST_F(BackendWireTest, ScriptedContentLengthMayClaimMoreThanIsSent) {
    Response response = Response::bytes(200, "short", "text/plain");
    // The body has 5 bytes and the header claims 100. The count of 1 below shows that the server
    // leaves the scripted header alone and adds none of its own.
    response.headers.add("Content-Length", "100");
    backend->script(ScriptRule::on("GET", QStringLiteral("/short")).answer(response));
    client.send("GET /short HTTP/1.1\r\nHost: x\r\n\r\n");
    // The wait is for the last byte sent, not for a complete response, since the claimed length is
    // never reached.
    ASSERT_TRUE(client.waitFor([](const QByteArray& r) { return r.endsWith("short"); }));
    EXPECT_EQ(client.received().count("Content-Length"), 1);
    EXPECT_TRUE(client.received().contains("Content-Length: 100\r\n"));
}

TEST_F(BackendWireTest, MidStreamStallKeepsTheChunksSentSoFarWhole) {
    const std::vector<Json> events = {Json::parse(R"({"event":"delta","text":"a"})"),
                                      Json::parse(R"({"event":"delta","text":"b"})")};
    Response stream = Response::sse(events);
    // The stall point is counted in body bytes, without the chunk framing. Stopping after exactly
    // one event must still put that event's whole chunk on the wire: size in hex, line end, event,
    // line end.
    const auto firstEventBytes = Response::sseEventBytes(events[0]).size();
    backend->script(ScriptRule::on("GET", QStringLiteral("/s"))
                        .answer(stream)
                        .deliver(Delivery().stallAfter(firstEventBytes)));
    client.send("GET /s HTTP/1.1\r\nHost: x\r\n\r\n");
    const QByteArray firstChunk = QByteArray::number(firstEventBytes, 16) + "\r\n" + Response::sseEventBytes(events[0]) + "\r\n";
    ASSERT_TRUE(client.waitFor([&](const QByteArray& r) { return r.endsWith(firstChunk); }));
    // Gives a second event time to show up, so that the check after it means something.
    quillon::test::processEventsFor(50ms);
    EXPECT_TRUE(client.received().endsWith(firstChunk)) << "nothing after the stall";
    EXPECT_FALSE(client.closedByServer());

    client.socket().disconnectFromHost();
    // The server learns of the disconnect only through the event loop, so the log entry is polled
    // until it names the client as the side that ended the exchange.
    EXPECT_TRUE(waitUntil([&] { return backend->log().entries().back().end == ExchangeEnd::clientClosed; }));
}

TEST_F(BackendWireTest, HeadRequestsGetNoBody) {
    // The route returns a body on purpose, since it is the server that must leave it out of the
    // answer to a HEAD.
    backend->router().add("HEAD", QStringLiteral("/health"), [](const Request&) {
        return Response::bytes(200, "ignored", "text/plain");
    });
    // The GET behind the HEAD marks the end: answers come in order, so once the health body is
    // there, a stray HEAD body would have arrived before it.
    client.send("HEAD /health HTTP/1.1\r\nHost: x\r\n\r\nGET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(client.waitFor([](const QByteArray& r) { return r.contains("\"checks\""); }));
    EXPECT_FALSE(client.received().contains("ignored"));
}

class BackendWebSocketTest : public BackendTest {};

TEST_F(BackendWebSocketTest, UpgradesARegisteredPathAndHandsTheSocketToItsRoute) {
    QString seenId;
    QByteArray seenInstall;
    // The route writes into locals of this test by reference. That works because it runs on the
    // test's own event loop, inside the waits below.
    backend->router().webSocket(QStringLiteral("/api/v1/meetings/{id}/stream"),
                                [&](QWebSocket* socket, const Request& request) {
                                    seenId = request.param(QStringLiteral("id"));
                                    seenInstall = request.headers.value("X-Vornik-Install");
                                    // The socket is also the context of the connection, so the
                                    // echo handler goes when the socket does.
                                    QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                                                     [socket](const QString& text) { socket->sendTextMessage(QStringLiteral("echo:") + text); });
                                });

    QWebSocket client;
    QStringList received;
    QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString& text) { received << text; });
    QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/v1/meetings/m-1/stream").arg(backend->port())));
    request.setRawHeader("X-Vornik-Install", "key-9");
    client.open(request);
    // The handshake needs the event loop, so a message can be sent only after this wait.
    ASSERT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }, kRequestLimit));
    client.sendTextMessage(QStringLiteral("hello"));
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }, kRequestLimit));

    EXPECT_EQ(received.front(), QStringLiteral("echo:hello"));
    EXPECT_EQ(seenId, QStringLiteral("m-1"));
    EXPECT_EQ(seenInstall, "key-9");
    ASSERT_EQ(backend->log().size(), 1u);
    // The upgrade is logged as one exchange with status 101; the messages after it add no entries.
    EXPECT_EQ(backend->log().entries()[0].status, 101);
    client.close();
}

TEST_F(BackendWebSocketTest, UpgradeToAnUnregisteredPathIsAnOrdinaryRequest) {
    QWebSocket client;
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/v1/no-such-area/m-1/stream").arg(backend->port())));
    // Waits for both sides, because the server logs the exchange and the client notices the
    // refusal at different moments. Checking after only one of them would be a race.
    const bool ok = waitUntil([&] { return backend->log().size() == 1 && client.state() != QAbstractSocket::ConnectingState; },
                          kRequestLimit);
    ASSERT_TRUE(ok) << backend->log().size() << " state " << client.state() << " " << client.errorString().toStdString();
    EXPECT_NE(client.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(backend->log().entries()[0].status, 404);
}

}  // namespace
}  // namespace quillon::backend::test
