// The request log, and the control endpoints that let a second process script and read it.
#include "tests/support/qt_test_support.h"
#include "tests/tools/backend/backend_fixture.h"
#include "tests/tools/backend/raw_http_client.h"

namespace quillon::backend::test {
namespace {

using quillon::test::waitUntil;

class BackendRequestLogTest : public BackendTest {};

// Sends two requests in a single write on one connection, so the log must split them correctly and
// keep each one's own headers and body.
TEST_F(BackendRequestLogTest, KeepsMethodPathQueryHeadersInOrderAndBody) {
    RawHttpClient client;
    ASSERT_TRUE(client.connectTo(backend->port()));
    // Content-Length is 17: sixteen characters of JSON plus the final newline. A change to the
    // body needs a matching change here, or the server would wait for more bytes or read the rest
    // as another request.
    client.send("GET /api/v1/apps?user_id=local&q=a%20b HTTP/1.1\r\n"
                "Host: 127.0.0.1\r\n"
                "X-B: 2\r\n"
                "x-vornik-install: key-1\r\n"
                "X-B: 3\r\n"
                "\r\n"
                "POST /api/v1/echo HTTP/1.1\r\n"
                "Host: 127.0.0.1\r\n"
                "Content-Type: application/json\r\n"
                "Content-Length: 17\r\n"
                "\r\n"
                "{\"message\":\"hi\"}\n");
    // The log is read only after both replies have begun to arrive, as the server must have parsed
    // both requests by then.
    ASSERT_TRUE(client.waitFor([&](const QByteArray&) { return client.responsesReceived() == 2; }));

    ASSERT_EQ(backend->log().size(), 2u);
    const LoggedRequest& first = backend->log().entries()[0];
    EXPECT_EQ(first.request.method, "GET");
    EXPECT_EQ(first.request.path, QStringLiteral("/api/v1/apps"));
    // The query is stored as sent, still percent-encoded; decoding happens in queryValue, which
    // turns a%20b into "a b".
    EXPECT_EQ(first.request.query, QStringLiteral("user_id=local&q=a%20b"));
    EXPECT_EQ(first.request.queryValue(QStringLiteral("q")), QStringLiteral("a b"));
    const std::vector<HttpHeaders::Entry> expected = {
        {"Host", "127.0.0.1"}, {"X-B", "2"}, {"x-vornik-install", "key-1"}, {"X-B", "3"}};
    // Entries keep the spelling, order and repeats from the wire, so X-B appears twice with
    // another header between. Lookup by name ignores case: "x-b" finds both values, 2 and then 3.
    EXPECT_EQ(first.request.headers.entries(), expected);
    EXPECT_EQ(first.request.headers.values("x-b"), (QList<QByteArray>{"2", "3"}));
    EXPECT_EQ(first.request.installKey(), QStringLiteral("key-1"));
    EXPECT_TRUE(first.request.body.isEmpty());

    const LoggedRequest& second = backend->log().entries()[1];
    EXPECT_EQ(second.request.method, "POST");
    EXPECT_EQ(second.request.body, "{\"message\":\"hi\"}\n");
    // Ids must rise strictly, but the times may be equal, since both requests can arrive within
    // one millisecond.
    EXPECT_GT(second.id, first.id);
    EXPECT_GE(second.receivedAtMs, first.receivedAtMs);
}

TEST_F(BackendRequestLogTest, LogsUnknownRoutesAndScriptedOnesButNotControlRequests) {
    get(QStringLiteral("/nowhere"));
    get(QStringLiteral("/__control/log"));
    get(QStringLiteral("/health"));

    // Three requests were made but two are logged: the control request leaves no entry, so /health
    // directly follows /nowhere. The unknown path is logged along with its 404.
    ASSERT_EQ(backend->log().size(), 2u);
    EXPECT_EQ(backend->log().entries()[0].request.path, QStringLiteral("/nowhere"));
    EXPECT_EQ(backend->log().entries()[0].status, 404);
    EXPECT_EQ(backend->log().entries()[1].request.path, QStringLiteral("/health"));
}

// Scripts, settings and the log are reached over HTTP by a separate network manager, which shares
// no connection with the client under test.
class BackendControlTest : public BackendTest {
protected:
    QNetworkAccessManager controller;  // the second client, as a test in another process
};

TEST_F(BackendControlTest, ScriptFromASecondClientShapesTheFirstClientsReply) {
    // The rule holds for one matching request and delays the head of the reply by 50 ms. The 201
    // reply lists one id for each rule added.
    const HttpResult scripted = postJson(controller, url(QStringLiteral("/__control/script")), Json::parse(R"({
        "method": "GET", "path": "/api/v1/status", "times": 1,
        "response": {"status": 500, "json": {"error": {"code": "llm_provider_error", "message": "boom"}}},
        "delivery": {"head_delay_ms": 50}})"));
    ASSERT_EQ(scripted.status, 201) << scripted.body.toStdString();
    ASSERT_EQ(scripted.json()["ids"].size(), 1u);

    const HttpResult first = get(QStringLiteral("/api/v1/status"));
    EXPECT_EQ(first.status, 500);
    // The script names no Content-Type; giving the body as "json" sets it.
    EXPECT_EQ(first.header("Content-Type"), "application/json");
    EXPECT_EQ(first.json()["error"]["message"], "boom");
    EXPECT_GE(first.finishedAtMs, 50);
    // The rule's single use is spent, so the route's own answer comes back.
    EXPECT_EQ(get(QStringLiteral("/api/v1/status")).status, 200);
}

TEST_F(BackendControlTest, LogReadsTheFirstClientsRequestsInOrder) {
    FetchOptions options;
    options.method = "POST";
    options.body = R"({"message": "one"})";
    options.headers = {{"Content-Type", "application/json"}, {"X-Vornik-Install", "k"}};
    fetch(nam, url(QStringLiteral("/api/v1/echo?x=1")), options);
    get(QStringLiteral("/health"));

    // Reading the log over HTTP does not add to it, so the two requests made above are the whole
    // content.
    const HttpResult log = fetch(controller, url(QStringLiteral("/__control/log")));
    ASSERT_EQ(log.status, 200);
    const Json requests = log.json()["requests"];
    ASSERT_EQ(requests.size(), 2u) << log.body.toStdString();
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["path"], "/api/v1/echo");
    EXPECT_EQ(requests[0]["query"], "x=1");
    EXPECT_EQ(requests[0]["body"], R"({"message": "one"})");
    EXPECT_EQ(requests[0]["status"], 200);
    EXPECT_EQ(requests[0]["end"], "completed");
    // A body that is readable text is given only as "body"; the base64 field is added for binary
    // data.
    EXPECT_FALSE(requests[0].contains("body_base64"));
    const Json headers = requests[0]["headers"];
    // Headers are listed as [name, value] pairs rather than as an object, which leaves room for
    // order and repeats. The pair is searched for because the network manager adds headers of its
    // own.
    const auto install = std::find(headers.begin(), headers.end(), Json::array({"X-Vornik-Install", "k"}));
    EXPECT_NE(install, headers.end()) << headers.dump();
    EXPECT_EQ(requests[1]["path"], "/health");
}

TEST_F(BackendControlTest, BinaryBodiesAreAlsoLoggedAsBase64) {
    FetchOptions options;
    options.method = "POST";
    // The length is given because the second byte is zero; without it QByteArray would stop there
    // and hold one byte. The bytes ff 00 01 encode to /wAB.
    options.body = QByteArray("\xff\x00\x01", 3);
    fetch(nam, url(QStringLiteral("/api/v1/files/upload")), options);

    const Json requests = fetch(controller, url(QStringLiteral("/__control/log"))).json()["requests"];
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["body_base64"], "/wAB");
}

TEST_F(BackendControlTest, ResetForgetsScriptsLogAndSettings) {
    // With no "times", this rule stays in force after use, so the 200 from /health at the end can
    // come only from the reset, not from a rule that ran out.
    postJson(controller, url(QStringLiteral("/__control/script")),
             Json::parse(R"({"path": "/health", "response": {"status": 503}})"));
    postJson(controller, url(QStringLiteral("/__control/settings")),
             Json::parse(R"({"dev_catalog_lab": {"enabled": true, "code": "c"}})"));
    // These checks show that the script and the settings took effect; without them the checks
    // after the reset could pass on a backend that had ignored both.
    EXPECT_EQ(get(QStringLiteral("/health")).status, 503);
    EXPECT_EQ(get(QStringLiteral("/api/v1/status")).json()["dev_catalog_lab"]["code_required"], true);
    backend->store().area(QStringLiteral("k"), "meetings")["m1"] = "x";

    const HttpResult reset = postJson(controller, url(QStringLiteral("/__control/reset")), Json::object());
    EXPECT_EQ(reset.status, 204);

    // Checked before the requests below, which would add entries of their own. The reset is a
    // control request and so leaves none.
    EXPECT_EQ(backend->log().size(), 0u);
    EXPECT_EQ(backend->store().findArea(QStringLiteral("k"), "meetings"), nullptr);
    EXPECT_EQ(get(QStringLiteral("/health")).status, 200);
    EXPECT_EQ(get(QStringLiteral("/api/v1/status")).json()["dev_catalog_lab"]["enabled"], false);
}

TEST_F(BackendControlTest, ScriptsCanBeRemovedOneByOneOrAllAtOnce) {
    // One call may carry several rules under "rules"; the ids come back in the same order, so the
    // first belongs to /health.
    const HttpResult added = postJson(controller, url(QStringLiteral("/__control/script")), Json::parse(R"({"rules": [
        {"path": "/health", "response": {"status": 501}},
        {"path": "/api/v1/apps", "response": {"status": 502}}]})"));
    ASSERT_EQ(added.status, 201);
    const auto firstId = added.json()["ids"][0].get<quint64>();

    FetchOptions remove;
    remove.method = "DELETE";
    EXPECT_EQ(fetch(controller, url(QStringLiteral("/__control/script/%1").arg(firstId)), remove).status, 204);
    // Removing one rule by id brings back the normal /health answer and leaves the other rule
    // working.
    EXPECT_EQ(get(QStringLiteral("/health")).status, 200);
    EXPECT_EQ(get(QStringLiteral("/api/v1/apps")).status, 502);

    // DELETE without an id clears every remaining rule. An id that is already gone then gives 404,
    // not a silent success.
    EXPECT_EQ(fetch(controller, url(QStringLiteral("/__control/script")), remove).status, 204);
    EXPECT_EQ(get(QStringLiteral("/api/v1/apps")).status, 200);
    EXPECT_EQ(fetch(controller, url(QStringLiteral("/__control/script/%1").arg(firstId)), remove).status, 404);
}

// The first rule is valid and only the second names an unknown fault. The empty script book shows
// that a batch is checked as a whole before any of it is added.
TEST_F(BackendControlTest, MalformedScriptIsRefusedAndNothingIsAdded) {
    const HttpResult refused = postJson(controller, url(QStringLiteral("/__control/script")), Json::parse(R"({"rules": [
        {"path": "/health", "response": {"status": 501}},
        {"path": "/health", "delivery": {"fault": "explode"}}]})"));
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.json()["error"]["code"], "invalid_script");
    EXPECT_EQ(backend->scripts().size(), 0u);
}

}  // namespace
}  // namespace quillon::backend::test
