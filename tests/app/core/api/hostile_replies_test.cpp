// The hostile case list of the backend client: what a backend that answers too deep, too large
// or too slowly gets from each kind of call. Every case ends in an ApiException whose message a
// user can read (or, for a download, the whole file), and none holds the caller longer than the
// call's limit or more of the reply than its bound.
#include "tests/app/core/api/api_client_fixture.h"

#include "app/core/api/api_exception.h"
#include "app/core/api/reply_text.h"

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::BodyFraming;

enum class Call { health, meetings, download, import, combine, stream };

// What a call gave: the message of its failure (empty when it succeeded), the failure's status,
// and the bytes of a download.
struct Outcome {
    std::string message;
    std::optional<int> status;
    qsizetype bytes = 0;
};

// What a stream's format error reads as in the outcome; the shell then falls back to the whole
// result, which refuses the same reply as an ApiException.
const std::string kFormatError = "format error: ";

QCoro::Task<> runCall(ApiClient& client, Call call, Outcome& out) {
    // Built apart: GCC 12 mishandles a braced list inside a co_await expression.
    std::vector<std::string> names(1, "a.txt");
    std::vector<UploadSource> files;
    files.push_back(UploadSource::fromBytes("text"));
    ToolInputs inputs;
    inputs.emplace("text", "x");
    switch (call) {
    case Call::health:
        co_await client.health();
        break;
    case Call::meetings:
        co_await client.meetingsApi("/api/v1/meetings");
        break;
    case Call::download:
        out.bytes = (co_await client.downloadDocument("doc-1")).size();
        break;
    case Call::import:
        co_await client.importAnalysis(UploadSource::fromBytes("a,b\n1,2\n"), "t.csv", "sheets");
        break;
    case Call::combine:
        co_await client.combineDocuments(std::move(names), std::move(files), "Merge", "");
        break;
    case Call::stream: {
        auto stream = client.executeAppStream("summarize", std::move(inputs));
        QCORO_FOREACH(const Json& event, stream) { (void)event; }
        break;
    }
    }
}

Outcome outcomeOf(ApiClient& client, Call call) {
    Outcome out;
    try {
        settle(runCall(client, call, out));
    } catch (const ApiException& e) {
        out.message = e.message();
        out.status = e.statusCode();
    } catch (const JsonFormatError& e) {
        out.message = kFormatError + e.what();
    } catch (const std::exception& e) {
        out.message = std::string("not an ApiException: ") + e.what();
    }
    return out;
}

std::string deepArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string deepObjects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    return text + "1" + std::string(depth, '}');
}

Response jsonBytes(int status, const std::string& body) {
    return Response::bytes(status, QByteArray::fromStdString(body), "application/json");
}

Response chunked(Response response) {
    response.framing = BodyFraming::chunked;
    return response;
}

// A JSON object of `bytes` bytes: a single string member padded to that size.
QByteArray objectOfSize(qint64 bytes) {
    QByteArray body = "{\"text\":\"";
    body += QByteArray(bytes - body.size() - 2, 'x');
    return body + "\"}";
}

const std::string kUnreachable = "<unreachable>";

struct HostileCase {
    const char* name;
    Call call;
    QByteArray method;
    QString path;
    Response reply;
    std::optional<Delivery> delivery = {};
    // The outcome: the message ("" when the call succeeds), its status, a download's size.
    std::string message = {};
    std::optional<int> status = {};
    qsizetype bytes = 0;
    // The client stops reading before the backend has written the whole reply.
    bool abortedEarly = false;
    // The factor of the time limits for this case (the fixture's when absent).
    std::optional<double> timeScale = {};
};

class HostileReply : public ApiClientTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileReply, GetsAReadableFailureWithinItsBounds) {
    const HostileCase& c = GetParam();
    if (c.timeScale) setTimeLimitScale(*c.timeScale);
    ScriptRule rule = ScriptRule::on(c.method, c.path).answer(c.reply);
    if (c.delivery) rule.deliver(*c.delivery);
    server->script(rule);

    const Outcome got = outcomeOf(*client, c.call);
    EXPECT_EQ(got.message, c.message == kUnreachable ? unreachableBackendMessage(baseUrl()) : c.message);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.bytes, c.bytes);
    if (c.abortedEarly) {
        EXPECT_TRUE(waitForCloseMidReply());
    }
}

// Well past the bound, so that the backend is still writing when the client stops reading.
const qint64 kOverJsonBound = ApiClient::kMaxJsonReplyBytes + 16 * 1024 * 1024;
const qint64 kJustOverJsonBound = ApiClient::kMaxJsonReplyBytes + 1024 * 1024;
const Delivery kInMebibytePieces = Delivery().inPieces(1024 * 1024, 5ms);

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileReply,
    ::testing::Values(
        // Nested too deep: refused before any value is built, in the user's words.
        HostileCase{.name = "DeepRecordReply", .call = Call::health, .method = "GET", .path = "/health",
                    .reply = jsonBytes(200, deepArrays(100'000)), .message = replyTooDeepMessage()},
        HostileCase{.name = "DeepResourceReply", .call = Call::meetings, .method = "GET", .path = "/api/v1/meetings",
                    .reply = jsonBytes(200, deepObjects(100'000)), .message = replyTooDeepMessage()},
        HostileCase{.name = "OneLevelPastTheBound", .call = Call::meetings, .method = "GET",
                    .path = "/api/v1/meetings", .reply = jsonBytes(200, deepArrays(kMaxJsonDepth + 1)),
                    .message = replyTooDeepMessage()},
        HostileCase{.name = "DeepUploadReply", .call = Call::import, .method = "POST", .path = "/api/v1/{kind}/import",
                    .reply = jsonBytes(200, deepObjects(100'000)), .message = replyTooDeepMessage()},
        HostileCase{.name = "DeepStreamEvent", .call = Call::stream, .method = "POST",
                    .path = "/api/v1/apps/{appId}/execute/stream",
                    .reply = Response::bytes(200, QByteArray::fromStdString("data: " + deepObjects(100'000) + "\n\n"),
                                             "text/event-stream"),
                    .message = kFormatError + replyTooDeepMessage()},
        // An error body nested too deep says nothing (its message was shown in text form, a
        // recursion once per level); the status speaks.
        HostileCase{.name = "DeepErrorBody", .call = Call::health, .method = "GET", .path = "/health",
                    .reply = jsonBytes(500, "{\"error\":{\"message\":" + deepArrays(100'000) + "}}"),
                    .message = "Request failed (500)", .status = 500},
        // Larger than its kind's bound: refused as soon as that is known, never held whole.
        HostileCase{.name = "DeclaredPastTheJsonBound", .call = Call::meetings, .method = "GET",
                    .path = "/api/v1/meetings",
                    .reply = Response::bytes(200, objectOfSize(kOverJsonBound), "application/json"),
                    .delivery = kInMebibytePieces, .message = replyTooLargeMessage(ApiClient::kMaxJsonReplyBytes),
                    .abortedEarly = true},
        HostileCase{.name = "ChunkedPastTheJsonBound", .call = Call::meetings, .method = "GET",
                    .path = "/api/v1/meetings",
                    .reply = chunked(Response::bytes(200, objectOfSize(kOverJsonBound), "application/json")),
                    .delivery = kInMebibytePieces, .message = replyTooLargeMessage(ApiClient::kMaxJsonReplyBytes),
                    // The bound is met only after 32 MB have come in: under the sanitizers on a
                    // loaded machine that outlasts a twentieth of the call's time limit.
                    .abortedEarly = true, .timeScale = 1.0},
        HostileCase{.name = "UploadReplyPastTheJsonBound", .call = Call::import, .method = "POST",
                    .path = "/api/v1/{kind}/import",
                    .reply = Response::bytes(200, objectOfSize(kOverJsonBound), "application/json"),
                    .delivery = kInMebibytePieces, .message = replyTooLargeMessage(ApiClient::kMaxJsonReplyBytes),
                    .abortedEarly = true},
        HostileCase{.name = "ErrorBodyPastItsBound", .call = Call::health, .method = "GET", .path = "/health",
                    .reply = chunked(Response::bytes(500, objectOfSize(4 * ApiClient::kMaxErrorBodyBytes),
                                                     "application/json")),
                    .delivery = Delivery().inPieces(128 * 1024, 5ms), .message = "Request failed (500)",
                    .status = 500, .abortedEarly = true},
        // A file is a download's whole point: its bound is its own, far above the JSON one.
        HostileCase{.name = "DownloadPastTheJsonBoundArrivesWhole", .call = Call::download, .method = "GET",
                    .path = "/api/v1/documents/{id}/file",
                    .reply = Response::bytes(200, QByteArray(kJustOverJsonBound, 'd'), "application/pdf"),
                    .bytes = static_cast<qsizetype>(kJustOverJsonBound), .timeScale = 1.0},
        // A body that stalls after the head ends at the call's whole limit, not never.
        HostileCase{.name = "ImportBodyStalledAfterTheHead", .call = Call::import, .method = "POST",
                    .path = "/api/v1/{kind}/import", .reply = Response::json(parseJson(R"({"id":"u","filename":"f"})")),
                    .delivery = Delivery().stallAfter(0), .message = kUnreachable, .abortedEarly = true,
                    .timeScale = 0.004},
        HostileCase{.name = "ImportBodyStalledMidway", .call = Call::import, .method = "POST",
                    .path = "/api/v1/{kind}/import", .reply = Response::json(parseJson(R"({"id":"u","filename":"f"})")),
                    .delivery = Delivery().stallAfter(5), .message = kUnreachable, .abortedEarly = true,
                    .timeScale = 0.004},
        HostileCase{.name = "CombineBodyStalledAfterTheHead", .call = Call::combine, .method = "POST",
                    .path = "/api/v1/documents/combine", .reply = Response::json(parseJson(R"({"title":"t"})")),
                    .delivery = Delivery().stallAfter(0), .message = kUnreachable, .abortedEarly = true,
                    .timeScale = 0.002},
        HostileCase{.name = "CombineBodyTrickledPastTheWholeLimit", .call = Call::combine, .method = "POST",
                    .path = "/api/v1/documents/combine",
                    .reply = Response::json(parseJson(R"({"title":"a title long enough to trickle"})")),
                    .delivery = Delivery().inPieces(1, 100ms), .message = kUnreachable, .abortedEarly = true,
                    .timeScale = 0.002}),
    [](const auto& info) { return std::string(info.param.name); });

// The bound is exact, with or without a declared length: a body of the bound is read, one byte
// more is refused.
TEST_F(ApiClientTest, ABodyOfExactlyTheBoundIsReadAndOneByteMoreIsRefused) {
    constexpr qint64 kBound = 4096;
    for (const bool declared : {true, false}) {
        for (const qint64 size : {kBound, kBound + 1}) {
            Response reply = Response::bytes(200, objectOfSize(size), "application/json");
            if (!declared) reply = chunked(reply);
            server->script(ScriptRule::on("GET", "/probe").forNext(1).answer(reply).deliver(
                Delivery().inPieces(1000, 1ms)));
            ApiClient::Request request{"GET", "/probe", ApiClient::jsonPair(), std::nullopt, kBound};
            try {
                const ApiClient::Reply got = settle(client->_send(std::move(request)));
                EXPECT_EQ(size, kBound) << declared;
                EXPECT_EQ(got.body.size(), size);
            } catch (const ApiException& e) {
                EXPECT_EQ(size, kBound + 1) << declared;
                EXPECT_EQ(e.message(), replyTooLargeMessage(kBound));
                EXPECT_FALSE(e.statusCode().has_value());
            }
        }
    }
}

}  // namespace
}  // namespace quillon::test
