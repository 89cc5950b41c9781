// The generic resource operations as the backend receives them — method chosen, address with
// or without the family prefix, body sent, headers and access codes — and how their replies
// are read.
#include "tests/app/core/api/api_client_fixture.h"

#include "app/core/api/api_exception.h"

#include <functional>

namespace quillon::test {
namespace {

using Call = std::function<QCoro::Task<std::optional<Json>>(ApiClient&)>;

// Which fixed headers a request must carry: jsonPair stands for Content-Type and Accept alone,
// client for those two plus the install key, client version and product headers.
enum class Sent { client, jsonPair };

// One request expectation. The call takes the client as a parameter because the rows are built
// before any fixture, and so any client, exists.
struct RequestCase {
    const char* name;
    Call call;
    const char* method;
    const char* target;                // path and query as received
    // Left empty, the request must have no body bytes; the text "{}" instead demands that an empty
    // object was sent.
    std::optional<std::string> body;   // JSON text, absent for no body at all
    Sent headers;
    // Listed in the order they must appear, after the fixed headers. The default lets rows without
    // a code leave the field out.
    std::vector<std::pair<std::string, std::string>> codes{};  // access-code headers expected
};

class ResourceRequest : public ApiClientTest, public ::testing::WithParamInterface<RequestCase> {};

// Each row runs in a fixture of its own, so its scripted rule and log entries do not mix with
// those of other rows.
TEST_P(ResourceRequest, SendsTheMethodAddressBodyAndHeaders) {
    const RequestCase& c = GetParam();
    // The rule accepts whatever method arrives, so a wrongly chosen one still gets its reply and
    // shows up in the method comparison below. The query is cut off for matching and checked later
    // as part of the target.
    server->script(ScriptRule::on("*", QString(c.target).section('?', 0, 0))
                       .answer(Response::json(parseJson(R"({"ok":true})"))));
    const auto reply = settle(c.call(*client));
    // Stops the test here when there is no reply, because the next line dereferences it.
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, parseJson(R"({"ok":true})"));

    const LoggedRequest& got = lastRequest();
    EXPECT_EQ(got.request.method.toStdString(), c.method);
    EXPECT_EQ(got.request.target().toStdString(), c.target);
    if (c.body) {
        // Compared as parsed JSON, so formatting differences between the sent bytes and the row's
        // text are ignored.
        EXPECT_EQ(parseJson(got.request.body.toStdString()), parseJson(*c.body));
    } else {
        EXPECT_TRUE(got.request.body.isEmpty());
    }

    // The list is compared whole and in order, so an extra, missing or moved header fails the row.
    // That is also how the jsonPair rows prove that the install key was not sent.
    std::vector<std::pair<std::string, std::string>> want = {{"Content-Type", "application/json"},
                                                              {"Accept", "application/json"}};
    if (c.headers == Sent::client) {
        want.emplace_back("X-Vornik-Install", installKey());
        want.emplace_back("X-Vornik-Version", ApiClient::kClientVersion);
        want.emplace_back("X-Zeph-Product", ApiClient::kProduct);
    }
    // Codes go last: a catalog lab row with a code expects Content-Type, Accept, then
    // X-Dev-Catalog-Code.
    for (const auto& code : c.codes) want.push_back(code);
    EXPECT_EQ(applicationHeaders(got), want);
}

// GoogleTest builds the test's name from this text, so row names may hold only letters, digits and
// underscores and must be unique within one suite instantiation. The same name may recur under
// another prefix, as PostWithoutBody does.
std::string name(const ::testing::TestParamInfo<RequestCase>& info) { return info.param.name; }

Json object(const char* text) { return parseJson(text); }

// A method this family does not support is not an error: PATCH and the lower-case "post" both go
// out as GET, and the body given with PATCH is dropped. PUT without a body sends "{}", while
// DELETE drops even a body that was given.
INSTANTIATE_TEST_SUITE_P(
    Personal, ResourceRequest,
    ::testing::Values(
        RequestCase{"GetByDefault", [](ApiClient& a) { return a.personalApi("/api/v1/personal-apps?user_id=local"); },
                    "GET", "/api/v1/personal-apps?user_id=local", {}, Sent::client},
        RequestCase{"PostWithBody", [](ApiClient& a) { return a.personalApi("/api/v1/personal-apps/preview", "POST", object(R"({"b":1,"a":2})")); },
                    "POST", "/api/v1/personal-apps/preview", R"({"b":1,"a":2})", Sent::client},
        RequestCase{"PutWithoutBodySendsEmptyObject", [](ApiClient& a) { return a.personalApi("/api/v1/personal-apps/p1", "PUT"); },
                    "PUT", "/api/v1/personal-apps/p1", "{}", Sent::client},
        RequestCase{"DeleteSendsNoBody", [](ApiClient& a) { return a.personalApi("/api/v1/personal-apps/p1", "DELETE", object(R"({"x":1})")); },
                    "DELETE", "/api/v1/personal-apps/p1", {}, Sent::client},
        RequestCase{"PatchIsNotSupported", [](ApiClient& a) { return a.personalApi("/api/v1/personal-apps/p1", "PATCH", object(R"({"x":1})")); },
                    "GET", "/api/v1/personal-apps/p1", {}, Sent::client},
        RequestCase{"LowerCaseIsNotAMethod", [](ApiClient& a) { return a.personalApi("/api/v1/personal-apps", "post"); },
                    "GET", "/api/v1/personal-apps", {}, Sent::client}),
    name);

// The accepted methods differ by family. Here PATCH goes through with its body and PUT turns into
// a GET without one, the reverse of the personal rows.
INSTANTIATE_TEST_SUITE_P(
    Meetings, ResourceRequest,
    ::testing::Values(
        RequestCase{"PatchWithBody", [](ApiClient& a) { return a.meetingsApi("/api/v1/meetings/m1", "PATCH", object(R"({"title":"T"})")); },
                    "PATCH", "/api/v1/meetings/m1", R"({"title":"T"})", Sent::client},
        RequestCase{"PostWithoutBody", [](ApiClient& a) { return a.meetingsApi("/api/v1/meetings/m1/generate", "POST"); },
                    "POST", "/api/v1/meetings/m1/generate", "{}", Sent::client},
        RequestCase{"PutFallsBackToGetWithoutBody", [](ApiClient& a) { return a.meetingsApi("/api/v1/meetings/m1", "PUT", object(R"({"x":1})")); },
                    "GET", "/api/v1/meetings/m1", {}, Sent::client},
        RequestCase{"QueryKept", [](ApiClient& a) { return a.meetingsApi("/api/v1/meetings/m1/context?context_type=agenda"); },
                    "GET", "/api/v1/meetings/m1/context?context_type=agenda", {}, Sent::client}),
    name);

// A short path gets the family prefix, so "/corpus" becomes "/api/v1/literature/corpus"; a path
// that already starts with the API root is left alone, which avoids doubling the prefix.
INSTANTIATE_TEST_SUITE_P(
    Literature, ResourceRequest,
    ::testing::Values(
        RequestCase{"PrefixAdded", [](ApiClient& a) { return a.literatureApi("/corpus", "GET", {}); },
                    "GET", "/api/v1/literature/corpus", {}, Sent::client},
        RequestCase{"ApiPathKeptAsGiven", [](ApiClient& a) { return a.literatureApi("/api/v1/literature/corpus", "GET", {}); },
                    "GET", "/api/v1/literature/corpus", {}, Sent::client},
        RequestCase{"PostWithoutBody", [](ApiClient& a) { return a.literatureApi("/corpus/c1/cancel", "POST", {}); },
                    "POST", "/api/v1/literature/corpus/c1/cancel", "{}", Sent::client},
        RequestCase{"DeleteWithoutBody", [](ApiClient& a) { return a.literatureApi("/corpus/c1", "DELETE", object(R"({"x":1})")); },
                    "DELETE", "/api/v1/literature/corpus/c1", {}, Sent::client},
        RequestCase{"PatchFallsBackToGet", [](ApiClient& a) { return a.literatureApi("/corpus", "PATCH", object(R"({"x":1})")); },
                    "GET", "/api/v1/literature/corpus", {}, Sent::client}),
    name);

// The root path keeps its slash and ends as "/api/v1/research-projects/". The "/api/v2/other" row
// shows that a path need not carry this family's own prefix, or even the same API version, to be
// kept as given.
INSTANTIATE_TEST_SUITE_P(
    ResearchProjects, ResourceRequest,
    ::testing::Values(
        RequestCase{"PostWithoutBodySendsEmptyObject", [](ApiClient& a) { return a.researchProjectsApi("/p1/notes", "POST", {}); },
                    "POST", "/api/v1/research-projects/p1/notes", "{}", Sent::client},
        RequestCase{"RootPath", [](ApiClient& a) { return a.researchProjectsApi("/", "GET", {}); },
                    "GET", "/api/v1/research-projects/", {}, Sent::client},
        RequestCase{"PatchWithBody", [](ApiClient& a) { return a.researchProjectsApi("/p1", "PATCH", object(R"({"name":"N"})")); },
                    "PATCH", "/api/v1/research-projects/p1", R"({"name":"N"})", Sent::client},
        RequestCase{"ApiPathKeptAsGiven", [](ApiClient& a) { return a.researchProjectsApi("/api/v2/other", "DELETE", {}); },
                    "DELETE", "/api/v2/other", {}, Sent::client},
        RequestCase{"PutFallsBackToGet", [](ApiClient& a) { return a.researchProjectsApi("/p1", "PUT", object(R"({"x":1})")); },
                    "GET", "/api/v1/research-projects/p1", {}, Sent::client}),
    name);

// These paths are given in full and no prefix is added. PATCH and DELETE both fall back to GET,
// with no body sent.
INSTANTIATE_TEST_SUITE_P(
    Sheets, ResourceRequest,
    ::testing::Values(
        RequestCase{"GetByDefault", [](ApiClient& a) { return a.sheetsApi("/api/v1/sheets/tools"); },
                    "GET", "/api/v1/sheets/tools", {}, Sent::client},
        RequestCase{"PostWithBody", [](ApiClient& a) { return a.sheetsApi("/api/v1/sheets/workspace/plan", "POST", object(R"({"goal":"g"})")); },
                    "POST", "/api/v1/sheets/workspace/plan", R"({"goal":"g"})", Sent::client},
        RequestCase{"PatchFallsBackToGet", [](ApiClient& a) { return a.sheetsApi("/api/v1/sheets/tools", "PATCH", object(R"({"x":1})")); },
                    "GET", "/api/v1/sheets/tools", {}, Sent::client},
        RequestCase{"DeleteFallsBackToGet", [](ApiClient& a) { return a.sheetsApi("/api/v1/sheets/tools", "DELETE"); },
                    "GET", "/api/v1/sheets/tools", {}, Sent::client}),
    name);

// These calls identify themselves by access code alone, without the install headers. Spaces and
// tabs around the code are cut, so "  secret \t" is sent as "secret", and a code that is blank
// after that yields no header rather than an empty one. When DELETE falls back to GET the body is
// dropped but the code is still sent.
INSTANTIATE_TEST_SUITE_P(
    CatalogLab, ResourceRequest,
    ::testing::Values(
        RequestCase{"TrimmedCode", [](ApiClient& a) { return a.catalogLabApi("/api/v1/dev/catalog?category=tools", "GET", {}, std::string("  secret \t")); },
                    "GET", "/api/v1/dev/catalog?category=tools", {}, Sent::jsonPair,
                    {{"X-Dev-Catalog-Code", "secret"}}},
        RequestCase{"BlankCodeIsNotSent", [](ApiClient& a) { return a.catalogLabApi("/api/v1/dev/catalog/e1/reset", "POST", {}, std::string("   ")); },
                    "POST", "/api/v1/dev/catalog/e1/reset", "{}", Sent::jsonPair},
        RequestCase{"AbsentCodeIsNotSent", [](ApiClient& a) { return a.catalogLabApi("/api/v1/dev/catalog/e1", "PUT", object(R"({"v":1})"), std::nullopt); },
                    "PUT", "/api/v1/dev/catalog/e1", R"({"v":1})", Sent::jsonPair},
        RequestCase{"DeleteFallsBackToGet", [](ApiClient& a) { return a.catalogLabApi("/api/v1/dev/catalog/e1", "DELETE", object(R"({"v":1})"), std::string("c")); },
                    "GET", "/api/v1/dev/catalog/e1", {}, Sent::jsonPair, {{"X-Dev-Catalog-Code", "c"}}}),
    name);

// The call takes no method or body, and the rows expect a GET with no body. The code follows the
// same trimming and blank rule as the lab's, under its own header name.
INSTANTIATE_TEST_SUITE_P(
    UsageMeter, ResourceRequest,
    ::testing::Values(
        RequestCase{"TrimmedCode", [](ApiClient& a) { return a.usageMeterApi("/api/v1/usage-meter", std::string(" owner-code ")); },
                    "GET", "/api/v1/usage-meter", {}, Sent::jsonPair, {{"X-Usage-Meter-Code", "owner-code"}}},
        RequestCase{"BlankCodeIsNotSent", [](ApiClient& a) { return a.usageMeterApi("/api/v1/usage-meter", std::string("  ")); },
                    "GET", "/api/v1/usage-meter", {}, Sent::jsonPair},
        RequestCase{"AbsentCodeIsNotSent", [](ApiClient& a) { return a.usageMeterApi("/api/v1/usage-meter?days=7", std::nullopt); },
                    "GET", "/api/v1/usage-meter?days=7", {}, Sent::jsonPair}),
    name);

// --- The reply rule ---

struct ReplyCase {
    const char* name;
    Call call;
    // The complete response, status and bytes included, so a row can serve a 204 or a body that is
    // not valid JSON.
    Response reply;
    // The value none means an empty optional; formatError means the body could not be parsed as
    // JSON; unexpected means it parsed but is of a kind the family refuses.
    enum Outcome { none, value, formatError, unexpected } outcome;
    // Read only for the value outcome, so the other rows leave it at its default.
    const char* json = "";  // the JSON returned, for `value`
};

class ResourceReply : public ApiClientTest, public ::testing::WithParamInterface<ReplyCase> {};

// The call is made inside each branch, because two of the outcomes are exceptions that must be
// caught around it.
TEST_P(ResourceReply, FollowsTheReplyRule) {
    const ReplyCase& c = GetParam();
    server->script(ScriptRule::on("*", "/api/v1/probe").answer(c.reply));
    switch (c.outcome) {
    case ReplyCase::none:
        // An empty optional is not the same as JSON null: the UsageMeterNull row expects a present
        // value that holds null.
        EXPECT_EQ(settle(c.call(*client)), std::nullopt);
        break;
    case ReplyCase::value:
        // The expected side is wrapped in an optional explicitly, so a JSON null is compared as a
        // present value and not as an absent one.
        EXPECT_EQ(settle(c.call(*client)), std::optional<Json>(parseJson(c.json)));
        break;
    case ReplyCase::formatError:
        EXPECT_THROW(settle(c.call(*client)), JsonFormatError);
        break;
    case ReplyCase::unexpected:
        // Caught by hand instead of with EXPECT_THROW because the message has to be compared too.
        // Reaching the line after the call means nothing was thrown, which is recorded as a
        // failure.
        try {
            settle(c.call(*client));
            ADD_FAILURE() << "no exception";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.message(), "Backend returned an unexpected payload.");
        }
        break;
    }
}

// This and the six functions below each bind one family to the same probe path, so a reply row
// differs only in family and response.
Call personal() { return [](ApiClient& a) { return a.personalApi("/api/v1/probe"); }; }
// Uses DELETE, so the meetings rows also show that a DELETE reply is read: 204 gives none, and
// "[1,2]" is returned as a value.
Call meetings() { return [](ApiClient& a) { return a.meetingsApi("/api/v1/probe", "DELETE"); }; }
Call sheets() { return [](ApiClient& a) { return a.sheetsApi("/api/v1/probe"); }; }
Call catalogLab() { return [](ApiClient& a) { return a.catalogLabApi("/api/v1/probe", "GET", {}, {}); }; }
Call usageMeter() { return [](ApiClient& a) { return a.usageMeterApi("/api/v1/probe", {}); }; }
// The path starts with the API root, so no prefix is added and the rule scripted for the probe
// path matches; the same holds for the research call below.
Call literature() { return [](ApiClient& a) { return a.literatureApi("/api/v1/probe", "GET", {}); }; }
Call research() { return [](ApiClient& a) { return a.researchProjectsApi("/api/v1/probe", "GET", {}); }; }

// Sends the text byte for byte under a JSON content type. That allows empty, blank or malformed
// bodies, which could not be built from a parsed Json value.
Response text(const char* body) { return Response::bytes(200, body, "application/json"); }

// Empty and blank bodies differ: zero bytes give none even with status 200, while " \n" is handed
// to the parser and fails. Families differ as well: "[1]" is refused for personal apps, but
// meetings return an array as it is, and the lab, meter and literature rows accept a bare number,
// null and text.
INSTANTIATE_TEST_SUITE_P(
    Replies, ResourceReply,
    ::testing::Values(
        ReplyCase{"MeetingsNoContent", meetings(), Response::empty(204), ReplyCase::none},
        ReplyCase{"PersonalEmptyOk", personal(), text(""), ReplyCase::none},
        ReplyCase{"PersonalObject", personal(), text(R"({"apps":[]})"), ReplyCase::value, R"({"apps":[]})"},
        ReplyCase{"PersonalArrayIsUnexpected", personal(), text("[1]"), ReplyCase::unexpected},
        ReplyCase{"PersonalWhiteSpaceIsAFormatError", personal(), text(" \n"), ReplyCase::formatError},
        ReplyCase{"MeetingsArray", meetings(), text("[1,2]"), ReplyCase::value, "[1,2]"},
        ReplyCase{"SheetsWhiteSpaceIsAFormatError", sheets(), text("  \r\n\t"), ReplyCase::formatError},
        ReplyCase{"SheetsNotJson", sheets(), text("ok"), ReplyCase::formatError},
        ReplyCase{"CatalogLabNumber", catalogLab(), text("5"), ReplyCase::value, "5"},
        ReplyCase{"UsageMeterNull", usageMeter(), text("null"), ReplyCase::value, "null"},
        ReplyCase{"LiteratureText", literature(), text(R"("queued")"), ReplyCase::value, R"("queued")"},
        ReplyCase{"ResearchEmpty", research(), text(""), ReplyCase::none}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Secrets stay out of the log ---

std::vector<std::string>* capturedLog = nullptr;

// Qt takes a plain function pointer as handler, which cannot carry state, so the destination is
// reached through the global pointer. While that pointer is null, messages are dropped; nothing is
// passed on to the earlier handler.
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (capturedLog) capturedLog->push_back(text.toStdString());
}

// Whatever the client, Qt's network layer or the failure path write to the message log, the
// access codes and the install key are not in it, whether the call succeeds or fails.
TEST_F(ApiClientTest, AccessCodesAndTheInstallKeyAreNeverLogged) {
    // Fetched before the handler is installed, so that reading the key is not itself part of what
    // is captured.
    const std::string key = installKey();
    std::vector<std::string> log;
    // Set before the handler goes in, so that its first message already has somewhere to go.
    capturedLog = &log;
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    // Two different failure paths are scripted, one request each: here a complete 403 answer, and
    // for the meter a connection reset before the response head arrives.
    server->script(ScriptRule::on("*", "/api/v1/dev/catalog").forNext(1).answer(Response::error(403, "denied", "Wrong code.")));
    server->script(ScriptRule::on("*", "/api/v1/usage-meter").forNext(1).deliver(Delivery().resetBeforeHead()));
    // The codes are distinctive strings, so finding one in a log line can only mean that the code
    // itself was written there.
    EXPECT_THROW(settle(client->catalogLabApi("/api/v1/dev/catalog", "GET", {}, std::string("lab-code-17"))), ApiException);
    EXPECT_THROW(settle(client->usageMeterApi("/api/v1/usage-meter", std::string("meter-code-23"))), ApiException);
    // The stand-in's own answers, granted or refused.
    try {
        settle(client->usageMeterApi("/api/v1/usage-meter", std::string("meter-code-23")));
        settle(client->personalApi("/api/v1/personal-apps?user_id=local"));
    } catch (const ApiException&) {
    }
    // The old handler must be back, and the pointer cleared, before the local log goes out of
    // scope; otherwise a later message would be written into a destroyed vector.
    qInstallMessageHandler(previous);
    capturedLog = nullptr;
    for (const std::string& line : log) {
        // The searches look for the text anywhere in a line, so a code or key embedded in a header
        // dump or an error message is found too.
        EXPECT_EQ(line.find("lab-code-17"), std::string::npos) << line;
        EXPECT_EQ(line.find("meter-code-23"), std::string::npos) << line;
        EXPECT_EQ(line.find(key), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace quillon::test
