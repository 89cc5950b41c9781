// What a hostile or broken client can no longer do to the stand-in backend: crash it with a
// deeply nested body, or hold a connection with half a request or with nothing at all.
#include "tests/support/qt_test_support.h"
#include "tests/tools/backend/backend_fixture.h"
#include "tests/tools/backend/raw_http_client.h"
#include "tools/backend/http_server.h"
#include "tools/backend/json_text.h"

#include <QElapsedTimer>

namespace quillon::backend::test {
namespace {

using namespace std::chrono_literals;

// The parameter is the path that receives the POST, so the one test body runs once for each
// control endpoint in the list below.
class DeepBodyTest : public BackendTest,
                     public ::testing::WithParamInterface<const char*> {};

TEST_P(DeepBodyTest, ADeeplyNestedBodyIsRefusedAndTheServerLives) {
    // The body is 100,000 bytes of balanced brackets, so depth rather than broken syntax is what
    // has to get it refused. A parser that recursed once per level would go 50,000 calls deep.
    constexpr int kLevels = 50'000;
    const QByteArray body = QByteArray(kLevels, '[') + QByteArray(kLevels, ']');
    RawHttpClient client;
    ASSERT_TRUE(client.connectTo(backend->port()));
    client.send(QByteArray("POST ") + GetParam() + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" +
                "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // The blank line alone would match as soon as the head came; the brace holds the wait until
    // body bytes have arrived too.
    ASSERT_TRUE(client.waitFor([](const QByteArray& r) { return r.contains("\r\n\r\n") && r.contains("}"); }));
    EXPECT_TRUE(client.received().startsWith("HTTP/1.1 400 ")) << client.received().left(200).toStdString();

    // A second connection shows that the server still accepts and answers, which the 400 on the
    // first one does not prove.
    RawHttpClient next;
    ASSERT_TRUE(next.connectTo(backend->port()));
    next.send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(next.waitFor([](const QByteArray& r) { return r.contains("\"checks\""); }));
}

INSTANTIATE_TEST_SUITE_P(ControlEndpoints, DeepBodyTest,
                         ::testing::Values("/__control/script", "/__control/settings"));

TEST(JsonDepth, CountsBracketsOutsideStringsOnly) {
    // The object is level 1, the outer array 2 and the inner array 3, while the six brackets
    // inside the string add nothing. So a limit of 3 holds here, and the same nesting fails the
    // limit of 2 on the next line.
    EXPECT_TRUE(jsonDepthWithin(R"({"a": [[1]], "b": "[[[[[["})", 3));
    EXPECT_FALSE(jsonDepthWithin(R"({"a": [[1]]})", 2));
    // An escaped quote must not end the string. If it did, the four brackets after it would count
    // as levels 2 to 5 and break the limit of 2; read rightly, the deepest value is the empty
    // object at level 2.
    EXPECT_TRUE(jsonDepthWithin(R"({"a": "\"[[[[", "b": {}})", 2));
}

// Answers every request with 204; enough to see what the connection does around it.
class NoContentHandler : public ExchangeHandler {
public:
    // The count lets a test tell a request that reached the handler from one the server dealt with
    // on its own.
    Reply handle(Request&) override {
        ++handled;
        Reply reply;
        reply.response = Response::json(204, Json::object());
        return reply;
    }
    void exchangeEnded(quint64, ExchangeEnd) override {}
    bool acceptsWebSocket(const Request&) const override { return false; }
    void upgradeToWebSocket(QTcpSocket*, Request) override {}
    int handled = 0;
};

class ConnectionLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The limits are set before the server listens, so the client's connection is under them
        // from its start. They are short because several tests have to wait one out.
        server.setConnectionLimits({.head = 300ms, .body = 300ms, .idle = 300ms});
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        ASSERT_TRUE(client.connectTo(server.port()));
    }
    // The server is built on the handler, so the handler is declared first and destroyed after it.
    NoContentHandler handler;
    HttpServer server{handler};
    RawHttpClient client;
};

TEST_F(ConnectionLimitsTest, AnIdleConnectionIsClosed) {
    EXPECT_TRUE(client.waitClosed());
    // A connection that never sent a byte is closed silently; the 408 is for a request that was
    // begun.
    EXPECT_TRUE(client.received().isEmpty());
}

// The request does not ask for the connection to be closed, so after the 204 it is the idle limit
// that ends it.
TEST_F(ConnectionLimitsTest, AConnectionIsClosedWhenIdleAfterAReply) {
    client.send("GET /x HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_TRUE(client.waitFor([](const QByteArray& r) { return r.startsWith("HTTP/1.1 204"); }));
    EXPECT_TRUE(client.waitClosed());
    EXPECT_EQ(handler.handled, 1);
}

struct PartialRequest {
    const char* name;
    const char* bytes;
};

class PartialRequestTest : public ConnectionLimitsTest,
                           public ::testing::WithParamInterface<PartialRequest> {};

TEST_P(PartialRequestTest, IsAnsweredWithATimeoutAndClosed) {
    client.send(GetParam().bytes);
    // Waiting for the close first means the whole answer has been received when it is checked.
    EXPECT_TRUE(client.waitClosed());
    EXPECT_TRUE(client.received().startsWith("HTTP/1.1 408 ")) << client.received().toStdString();
    // An incomplete request must not reach the handler, whichever part of it is missing.
    EXPECT_EQ(handler.handled, 0);
}

// Each case stops at another stage of reading: a head without its blank line, 4 body bytes of the
// 10 announced, and a whole 2-byte chunk without the zero-size chunk that ends the body.
INSTANTIATE_TEST_SUITE_P(
    Table, PartialRequestTest,
    ::testing::Values(PartialRequest{"HalfAHead", "GET /x HTTP/1.1\r\nHost: x\r\n"},
                      PartialRequest{"HalfAFixedBody", "POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n{\"a\""},
                      PartialRequest{"AChunkedBodyWithoutItsEnd",
                                     "POST /x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectionLimits, ABodyThatKeepsComingIsNotCutOff) {
    NoContentHandler handler;
    HttpServer server{handler};
    // Only the body limit is tight; the other two are far longer than the test, so they cannot be
    // what closes the connection.
    server.setConnectionLimits({.head = 10s, .body = 2s, .idle = 10s});
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    RawHttpClient client;
    ASSERT_TRUE(client.connectTo(server.port()));
    client.send("POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\n");
    // Each byte well inside the body limit, the whole body past it.
    for (int i = 0; i < 4; ++i) {
        QElapsedTimer pause;
        pause.start();
        // The wait runs the event loop that the server shares with the test; a plain sleep would
        // keep it from reading or timing anything. Four pauses of 700 ms make 2.8 s, past the 2 s
        // limit, so the request survives only if arriving data renews the limit.
        ASSERT_TRUE(quillon::test::waitUntil([&] { return pause.elapsed() >= 700; }));
        client.send("x");
    }
    EXPECT_TRUE(client.waitFor([](const QByteArray& r) { return r.startsWith("HTTP/1.1 204"); }));
    EXPECT_EQ(handler.handled, 1);
}

}  // namespace
}  // namespace quillon::backend::test
