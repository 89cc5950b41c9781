// The routes the client's connectivity check calls, over real HTTP, and the error shape.
#include "tests/tools/backend/backend_fixture.h"

#include "tools/backend/route_error.h"

#include <QDateTime>

namespace quillon::backend::test {
namespace {

// One request and the full answer it must get.
struct RouteCase {
    const char* name;
    QByteArray method;
    QString path;
    QByteArray body;
    int status;
    Json expected;  // the whole reply body
};
// Named in test output by its case name rather than its bytes.
void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.name; }


// The full catalogue, in the order the backend must list it, since JSON arrays compare by
// position. An app that is not implemented is still listed, with its flag set to false.
const Json kApps = Json::parse(R"({"apps": [
    {"id": "summarize", "name": "Summarize", "description": "Summarises the selected text.", "implemented": true},
    {"id": "ask_ai", "name": "Ask AI", "description": "Answers a question about the selected text.", "implemented": true},
    {"id": "qx_academic_polish", "name": "Academic polish", "description": "Polishes academic prose.", "implemented": true},
    {"id": "qx_scientific_proofread", "name": "Scientific proofread", "description": "Proofreads scientific text.", "implemented": true},
    {"id": "qx_clarity_improver", "name": "Clarity improver", "description": "Makes the text clearer.", "implemented": true},
    {"id": "email_draft", "name": "Email draft", "description": "Drafts an e-mail from notes.", "implemented": true},
    {"id": "email_reply", "name": "Email reply", "description": "Drafts a reply to an e-mail.", "implemented": true},
    {"id": "meeting_notes", "name": "Meeting notes", "description": "Turns a transcript into meeting notes.", "implemented": true},
    {"id": "translate", "name": "Translate", "description": "Translates the selected text.", "implemented": false}
]})");

// Builds the one error shape shared by all routes: an "error" object with a code and a message.
// Indexing a null Json value creates the nested object on the way.
Json error(const char* code, const char* message) {
    Json out;
    out["error"]["code"] = code;
    out["error"]["message"] = message;
    return out;
}

class BackendRouteAnswerTest : public BackendTest, public ::testing::WithParamInterface<RouteCase> {};

// The whole body is compared, so an added, missing or renamed field fails the case. The content
// type is checked for errors too, as they must be JSON like any other answer.
TEST_P(BackendRouteAnswerTest, AnswersWithTheBackendShape) {
    const RouteCase& c = GetParam();
    FetchOptions options;
    options.method = c.method;
    options.body = c.body;
    options.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    const HttpResult result = fetch(nam, url(c.path), options);

    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.header("Content-Type"), "application/json");
    EXPECT_EQ(result.json(), c.expected) << result.body.toStdString();
}

// The echo cases separate two kinds of bad input: a body that is not JSON, or is JSON but not an
// object, gives 400, while an object with a field of the wrong type gives 422. The error messages
// quote the method and path, so they change along with the request in the case.
INSTANTIATE_TEST_SUITE_P(
    Routes, BackendRouteAnswerTest,
    ::testing::Values(
        RouteCase{"health", "GET", "/health", {}, 200, Json::parse(R"({
            "status": "ok", "service": "quillon-backend", "version": "0.1.0", "environment": "local",
            "checks": {"api": "ok", "database": "ok"}})")},
        RouteCase{"status", "GET", "/api/v1/status", {}, 200, Json::parse(R"({
            "app": "quillon-backend", "version": "0.1.0", "environment": "local",
            "modules": [{"id": "api", "status": "ok", "ready": true},
                        {"id": "apps", "status": "ok", "ready": true},
                        {"id": "llm", "status": "stand-in", "ready": true}],
            "dev_catalog_lab": {"enabled": false, "code_required": false},
            "usage_meter": {"enabled": false, "code_required": false}})")},
        RouteCase{"apps", "GET", "/api/v1/apps", {}, 200, kApps},
        RouteCase{"unknownRoute", "GET", "/api/v1/nothing-here", {}, 404,
                  error("not_found", "No route for GET /api/v1/nothing-here.")},
        RouteCase{"wrongMethod", "DELETE", "/api/v1/apps", {}, 405,
                  error("method_not_allowed", "Method not allowed: DELETE /api/v1/apps.")},
        RouteCase{"echoNotJson", "POST", "/api/v1/echo", "{nope", 400,
                  error("invalid_json", "The request body is not valid JSON.")},
        RouteCase{"echoNotObject", "POST", "/api/v1/echo", "[1]", 400,
                  error("invalid_body", "The request body must be a JSON object.")},
        RouteCase{"echoMessageNotText", "POST", "/api/v1/echo", R"({"message": 3})", 422,
                  error("validation_error", "message must be a string.")},
        RouteCase{"echoClientNotText", "POST", "/api/v1/echo", R"({"message": "m", "client": 1})", 422,
                  error("validation_error", "client must be a string.")}),
    [](const auto& info) { return std::string(info.param.name); });

class BackendRoutesTest : public BackendTest {};

// A 405 reply must carry an Allow header with the methods the path does take; /health has only
// GET.
TEST_F(BackendRoutesTest, WrongMethodNamesTheAllowedOnes) {
    FetchOptions options;
    options.method = "POST";
    options.body = "{}";
    const HttpResult result = fetch(nam, url(QStringLiteral("/health")), options);
    EXPECT_EQ(result.status, 405);
    EXPECT_EQ(result.header("Allow"), "GET");
}

TEST_F(BackendRoutesTest, EchoReturnsTheMessageAndClientWithServerTimeAndRequestId) {
    // The umlaut and the check mark take several bytes each in UTF-8, so a wrong conversion on the
    // way in or out would alter the message.
    const HttpResult first = postJson(nam, url(QStringLiteral("/api/v1/echo")),
                                      Json::parse(R"({"message": "hällo ✓", "client": "quillon-linux"})"));
    // An empty message is valid, and a missing client is returned as an empty string rather than
    // refused or left out.
    const HttpResult second = postJson(nam, url(QStringLiteral("/api/v1/echo")), Json::parse(R"({"message": ""})"));

    ASSERT_EQ(first.status, 200);
    const Json reply = first.json();
    // Stops here if the body is not an object, because indexing a const Json value of another type
    // throws and would hide the real reply.
    ASSERT_TRUE(reply.is_object()) << first.body.toStdString();
    EXPECT_EQ(reply["echoed"], true);
    EXPECT_EQ(reply["message"], "hällo ✓");
    EXPECT_EQ(reply["client"], "quillon-linux");
    const auto serverTime = QDateTime::fromString(QString::fromStdString(reply["server_time"].get<std::string>()),
                                                  Qt::ISODateWithMs);
    EXPECT_TRUE(serverTime.isValid());
    // secsTo compares instants, so the time zone does not matter. The minute of slack covers a
    // slow run while still catching a fixed or wrongly zoned time.
    EXPECT_LT(std::abs(serverTime.secsTo(QDateTime::currentDateTimeUtc())), 60);

    ASSERT_EQ(second.status, 200);
    EXPECT_EQ(second.json()["client"], "");
    // Each request gets an id of its own, even when the same route is called twice in a row.
    EXPECT_NE(second.json()["request_id"], reply["request_id"]);
}

// Switches both features on, one with a code and one without, so that "enabled" and
// "code_required" can be told apart in the reply.
class BackendFeatureSwitchTest : public BackendTest {
    BackendSettings settings() const override {
        BackendSettings s;
        s.catalogLab = {true, QStringLiteral("lab-code")};
        s.usageMeter = {true, QString()};
        return s;
    }
};

TEST_F(BackendFeatureSwitchTest, StatusTellsWhichFeaturesAreOnAndNeedACode) {
    const Json reply = get(QStringLiteral("/api/v1/status")).json();
    EXPECT_EQ(reply["dev_catalog_lab"], Json::parse(R"({"enabled": true, "code_required": true})"));
    EXPECT_EQ(reply["usage_meter"], Json::parse(R"({"enabled": true, "code_required": false})"));
    // Searches the whole reply as text, so the code would be found in whatever field it turned up.
    EXPECT_EQ(reply.dump().find("lab-code"), std::string::npos) << "the code itself is never shown";
}

// The environment is passed in, so the variables of the process running the test have no effect.
// "true" switches a feature on and "0" leaves it off; spaces around a code are trimmed, so " c1 "
// becomes c1. A code is read even when its feature is off, as c2 shows.
TEST(BackendSettingsTest, ReadsTheBackendsEnvironmentSwitches) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DEV_CATALOG_LAB"), QStringLiteral("true"));
    environment.insert(QStringLiteral("DEV_CATALOG_LAB_CODE"), QStringLiteral(" c1 "));
    environment.insert(QStringLiteral("USAGE_METER_ADMIN"), QStringLiteral("0"));
    environment.insert(QStringLiteral("USAGE_METER_CODE"), QStringLiteral("c2"));
    const BackendSettings settings = BackendSettings::fromEnvironment(environment);
    EXPECT_TRUE(settings.catalogLab.enabled);
    EXPECT_EQ(settings.catalogLab.code, QStringLiteral("c1"));
    EXPECT_FALSE(settings.usageMeter.enabled);
    EXPECT_EQ(settings.usageMeter.code, QStringLiteral("c2"));
}

// Adds a route to the backend after it has started and checks how exceptions from a handler become
// replies. A RouteError chooses its own status, code and message; another standard exception
// becomes a 500 with the code internal_error and its what() text as the message.
TEST_F(BackendRoutesTest, RoutesAddedByATestAnswerAndTheirErrorsUseTheErrorShape) {
    backend->router().get(QStringLiteral("/api/v1/things/{id}"), [](const Request& request) {
        if (request.param(QStringLiteral("id")) == u"boom") throw std::runtime_error("it broke");
        if (request.param(QStringLiteral("id")) == u"gone") throw RouteError(410, "gone", "It went.");
        Json body;
        body["id"] = toStd(request.param(QStringLiteral("id")));
        // queryValue returns an optional, so a request without q gets an empty string instead of
        // an error.
        body["q"] = toStd(request.queryValue(QStringLiteral("q")).value_or(QString()));
        return Response::json(body);
    });

    // Both parts arrive decoded: %20 in the path becomes a space, and so does the plus sign in the
    // query.
    EXPECT_EQ(get(QStringLiteral("/api/v1/things/a%20b?q=x+y")).json(), Json::parse(R"({"id": "a b", "q": "x y"})"));
    const HttpResult failed = get(QStringLiteral("/api/v1/things/boom"));
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.json(), error("internal_error", "it broke"));
    const HttpResult gone = get(QStringLiteral("/api/v1/things/gone"));
    EXPECT_EQ(gone.status, 410);
    EXPECT_EQ(gone.json(), error("gone", "It went."));
}

}  // namespace
}  // namespace quillon::backend::test
