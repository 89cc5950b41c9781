// The route table and the script rule form, without a network.
#include "tools/backend/route_error.h"
#include "tools/backend/router.h"
#include "tools/backend/script_book.h"
#include "tools/backend/script_rule.h"

#include <gtest/gtest.h>

namespace quillon::backend {
namespace {

// The handler ignores its request and returns a fixed status, so the status tells a test which
// route was chosen.
Router::Handler answering(int status) {
    return [status](const Request&) { return Response::empty(status); };
}

// Returns 0 when no handler matches, a value no route here answers with. The handler gets an empty
// Request, so this suits only handlers that do not read it.
int statusOf(const Router& router, const QByteArray& method, const QString& path) {
    const Router::Lookup lookup = router.find(method, path);
    return lookup.handler ? (*lookup.handler)(Request{}).status : 0;
}

// The parameter route is registered first on purpose: a router that took the first match would
// answer 201 for /import. The /execute route has one more segment, so it never competes with the
// other two.
TEST(BackendRouterTest, LiteralSegmentBeatsParameterWhateverTheOrderOfRegistration) {
    Router router;
    router.post(QStringLiteral("/api/v1/personal-apps/{id}"), answering(201));
    router.post(QStringLiteral("/api/v1/personal-apps/import"), answering(202));
    router.post(QStringLiteral("/api/v1/personal-apps/{id}/execute"), answering(203));

    EXPECT_EQ(statusOf(router, "POST", QStringLiteral("/api/v1/personal-apps/import")), 202);
    EXPECT_EQ(statusOf(router, "POST", QStringLiteral("/api/v1/personal-apps/app-7")), 201);
    EXPECT_EQ(statusOf(router, "POST", QStringLiteral("/api/v1/personal-apps/app-7/execute")), 203);
}

TEST(BackendRouterTest, CapturesDecodedParametersAndNeedsEverySegment) {
    Router router;
    router.get(QStringLiteral("/api/v1/meetings/{id}/notes"), answering(200));

    // Matching works on the encoded path and the captured value is decoded afterwards, so m%20one
    // is one segment with the value "m one".
    const Router::Lookup lookup = router.find("GET", QStringLiteral("/api/v1/meetings/m%20one/notes"));
    ASSERT_NE(lookup.handler, nullptr);
    EXPECT_EQ(lookup.params.at(QStringLiteral("id")), QStringLiteral("m one"));

    // An empty segment does not satisfy {id}, a path that is too short does not match, and a
    // trailing slash counts as a further segment.
    EXPECT_EQ(router.find("GET", QStringLiteral("/api/v1/meetings//notes")).handler, nullptr);
    EXPECT_EQ(router.find("GET", QStringLiteral("/api/v1/meetings/m1")).handler, nullptr);
    EXPECT_EQ(router.find("GET", QStringLiteral("/api/v1/meetings/m1/notes/")).handler, nullptr);
}

// Both lookups lack a handler; the list of allowed methods is what separates a known path with the
// wrong method from an unknown path. The backend answers the first with 405 and the second with
// 404.
TEST(BackendRouterTest, WrongMethodListsTheAllowedOnesAndUnknownPathListsNone) {
    Router router;
    router.get(QStringLiteral("/api/v1/meetings/{id}"), answering(200));
    router.del(QStringLiteral("/api/v1/meetings/{id}"), answering(204));

    const Router::Lookup wrongMethod = router.find("PUT", QStringLiteral("/api/v1/meetings/m1"));
    EXPECT_EQ(wrongMethod.handler, nullptr);
    EXPECT_EQ(wrongMethod.allowedMethods, (QByteArrayList{"GET", "DELETE"}));

    const Router::Lookup unknown = router.find("GET", QStringLiteral("/api/v1/other"));
    EXPECT_EQ(unknown.handler, nullptr);
    EXPECT_TRUE(unknown.allowedMethods.isEmpty());
}

// A route is identified by its method and pattern together, so a test can override a built-in
// answer by registering the same pair again.
TEST(BackendRouterTest, AddingTheSameRouteAgainReplacesIt) {
    Router router;
    router.get(QStringLiteral("/health"), answering(200));
    router.get(QStringLiteral("/health"), answering(503));
    EXPECT_EQ(statusOf(router, "GET", QStringLiteral("/health")), 503);
}

// take() returns the first matching rule and uses up one of its turns. The two /health rules
// therefore give 500, then 502, and after that nothing. The last rule has no forNext, so it
// answers each time, and its "*" accepts any method.
TEST(BackendScriptBookTest, OneShotRulesApplyInOrderAndAlwaysRulesStay) {
    ScriptBook book;
    book.add(ScriptRule::on("GET", QStringLiteral("/health")).forNext(1).answer(Response::empty(500)));
    book.add(ScriptRule::on("GET", QStringLiteral("/health")).forNext(1).answer(Response::empty(502)));
    book.add(ScriptRule::on("*", QStringLiteral("/api/v1/apps/{id}/execute")).answer(Response::empty(503)));

    EXPECT_EQ(book.take("GET", QStringLiteral("/health"))->rule.response->status, 500);
    EXPECT_EQ(book.take("GET", QStringLiteral("/health"))->rule.response->status, 502);
    // An empty result means that no script applies to the request.
    EXPECT_FALSE(book.take("GET", QStringLiteral("/health")));
    EXPECT_FALSE(book.take("POST", QStringLiteral("/health")));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(book.take("POST", QStringLiteral("/api/v1/apps/x/execute"))->rule.response->status, 503);
    }
}

// Reads a rule with every part filled in. The delivery numbers 5, 6, 2, 7 and 3 all differ, so two
// fields swapped by the reader would show up.
TEST(BackendScriptRuleTest, ReadsTheControlForm) {
    const ScriptRule rule = ScriptRule::fromJson(Json::parse(R"({
        "method": "post", "path": "/api/v1/echo", "times": 2,
        "response": {"status": 418, "headers": [["X-One", "1"], ["Content-Type", "text/x"]],
                     "body": "teapot", "framing": "chunked"},
        "delivery": {"head_delay_ms": 5, "body_delay_ms": 6, "chunk_size": 2,
                     "chunk_interval_ms": 7, "fault": "stall", "fault_after_bytes": 3, "close": true}
    })"));
    // The method is given as "post" and stored in upper case, the form in which requests carry it.
    EXPECT_EQ(rule.method, "POST");
    EXPECT_EQ(rule.times, 2);
    ASSERT_TRUE(rule.response);
    EXPECT_EQ(rule.response->status, 418);
    EXPECT_EQ(rule.response->body(), "teapot");
    EXPECT_EQ(rule.response->headers.value("content-type"), "text/x");
    // The scripted Content-Type must be the only one; a default added beside it would make this 2.
    EXPECT_EQ(rule.response->headers.values("Content-Type").size(), 1);
    EXPECT_EQ(rule.response->framing, BodyFraming::chunked);
    ASSERT_TRUE(rule.delivery);
    EXPECT_EQ(rule.delivery->headDelay.count(), 5);
    EXPECT_EQ(rule.delivery->bodyDelay.count(), 6);
    EXPECT_EQ(rule.delivery->chunkSize, 2);
    EXPECT_EQ(rule.delivery->chunkInterval.count(), 7);
    EXPECT_EQ(rule.delivery->fault, DeliveryFault::stall);
    EXPECT_EQ(rule.delivery->faultAfterBodyBytes, 3);
    EXPECT_TRUE(rule.delivery->closeAfter);
}

// Each event becomes a part of its own, so delivery can treat events separately. This rule also
// shows the defaults: without "method" it matches any method, and without "times" it has no limit.
TEST(BackendScriptRuleTest, EventsBecomeOneStreamPartEach) {
    const ScriptRule rule = ScriptRule::fromJson(Json::parse(R"({
        "path": "/s", "response": {"events": [{"event": "delta", "text": "a"}, {"event": "result"}]}
    })"));
    ASSERT_TRUE(rule.response);
    EXPECT_EQ(rule.method, "*");
    EXPECT_FALSE(rule.times);
    ASSERT_EQ(rule.response->parts.size(), 2u);
    // A server-sent event is a "data: " line closed by a blank line. The newlines stand in an
    // ordinary literal because a raw one would keep the backslashes.
    EXPECT_EQ(rule.response->parts[0], R"(data: {"event":"delta","text":"a"})" "\n\n");
    // Giving "events" is enough to set the stream type and chunked framing; the script asks for
    // neither.
    EXPECT_EQ(rule.response->headers.value("Content-Type"), "text/event-stream");
    EXPECT_EQ(rule.response->framing, BodyFraming::chunked);
}

TEST(BackendScriptRuleTest, RefusesMalformedRules) {
    // Each text is valid JSON, so the refusal comes from the rule reader and not from the parser.
    // Most cases break one rule: 42 is no valid HTTP status, "200" is text rather than a number, a
    // header value must be a string, and a delay may be neither negative nor as long as an hour
    // (3600000 ms).
    const char* cases[] = {
        R"([])",
        R"({"path": "/x"})",                                            // nothing scripted
        R"({"path": "x", "response": {}})",                             // path not absolute
        R"({"path": "/x", "times": 0, "response": {}})",
        R"({"path": "/x", "response": {"status": 42}})",
        R"({"path": "/x", "response": {"status": "200"}})",
        R"({"path": "/x", "response": {"headers": {"A": 1}}})",
        R"({"path": "/x", "response": {"framing": "gzip"}})",
        R"({"path": "/x", "delivery": {"fault": "explode"}})",
        R"({"path": "/x", "delivery": {"head_delay_ms": -1}})",
        R"({"path": "/x", "delivery": {"head_delay_ms": 3600000}})",
        R"({"path": "/x", "response": {"body_base64": "***"}})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        try {
            ScriptRule::fromJson(Json::parse(text));
            // Reached only if no exception was thrown. It records a failure without stopping, so
            // the remaining cases still run, and the trace above names the text that was accepted.
            ADD_FAILURE() << "accepted";
        } catch (const RouteError& e) {
            EXPECT_EQ(e.status(), 400);
            EXPECT_EQ(e.code(), "invalid_script");
        }
    }
}

}  // namespace
}  // namespace quillon::backend
