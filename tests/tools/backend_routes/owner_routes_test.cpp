// The owner and developer areas (usage meter, catalog lab) with their access codes, and the
// script book reaching the new routes like any other.
#include "tests/tools/backend_routes/routes_fixture.h"

#include "tests/support/qt_test_support.h"

namespace quillon::backend::test {
namespace {

using namespace std::chrono_literals;

// The checks for an echoed code search for its first six characters, so a changed code has to keep
// "s3cret" or those checks find nothing.
constexpr char kCode[] = "s3cret-code";

// One setting of an area's switch and code, the header a client sends with it, and the answer
// expected. It names no area, so the same case can run against each entry of kAreas.
struct AccessCase {
    const char* name;
    bool enabled;
    const char* requiredCode;  // "" for none
    // The value "own" stands for the header of the area being tested; other text is sent as the
    // header name as it is.
    const char* header;        // the header sent, or null
    // Not used when header is null.
    const char* value;
    int status;
    const char* errorCode;  // the suffix after the area's prefix, or null for success
};
// Lets GoogleTest print a failing case by its name; it has to stay in the namespace of AccessCase
// to be found.
void PrintTo(const AccessCase& c, std::ostream* out) {
    *out << c.name;
}

// Each case runs against both areas, with the area's own header and prefix.
struct Area {
    const char* path;
    const char* header;
    // Joined with the case's suffix to form the full error code: "catalog_lab" and "disabled" give
    // "catalog_lab_disabled".
    const char* prefix;
    // A pointer to member, so the table can say which feature of the settings to change without
    // holding a backend, which exists only while a test runs.
    BackendSettings::Feature BackendSettings::*feature;
};
const Area kAreas[] = {
    {"/api/v1/dev/catalog", "X-Dev-Catalog-Code", "catalog_lab", &BackendSettings::catalogLab},
    {"/api/v1/usage-meter", "X-Usage-Meter-Code", "usage_meter", &BackendSettings::usageMeter},
};

// RoutesTest already is a GoogleTest fixture, so only the parameter interface is added. Deriving
// from TestWithParam as well would bring in a second ::testing::Test base.
class AccessCodeTest : public RoutesTest, public ::testing::WithParamInterface<AccessCase> {};

// Sets up each area in turn on the running backend, sends one GET and checks the status, the error
// code and that no trace of the code comes back.
TEST_P(AccessCodeTest, GrantsOrRefusesWithoutEchoingTheCode) {
    const AccessCase& c = GetParam();
    for (const Area& area : kAreas) {
        // A reference into the live settings: the two assignments below take effect for the
        // request that follows, without a restart.
        BackendSettings::Feature& feature = backend->settings().*area.feature;
        feature.enabled = c.enabled;
        feature.code = QString::fromUtf8(c.requiredCode);
        RawHeaders extra;
        if (c.header) {
            const QByteArray name =
                std::string_view(c.header) == "own" ? QByteArray(area.header) : QByteArray(c.header);
            extra.append(qMakePair(QByteArray(name), QByteArray(c.value)));
        }
        // The owner panels send the JSON pair only, no install key.
        const HttpResult result = call("GET", area.path, {}, {}, extra);
        EXPECT_EQ(result.status, c.status) << area.prefix << ": " << result.body.toStdString();
        // Successful cases have a null suffix and no error object to look at.
        if (c.errorCode) {
            EXPECT_EQ(result.json()["error"]["code"], std::string(area.prefix) + "_" + c.errorCode) << area.prefix;
        }
        // Searching for the shared beginning also catches a partial echo, and the wrong guesses
        // "s3cret" and "s3cret-code-2" being sent back.
        EXPECT_FALSE(result.body.contains("s3cret")) << area.prefix << ": " << result.body.toStdString();
        for (const auto& [name, value] : result.headers) EXPECT_FALSE(value.contains("s3cret")) << name.toStdString();
    }
}

// The switch is checked before the code, so the right code still gets "disabled" when the area is
// off. A missing or blank code gives 401, as does one sent under another header name; a wrong one
// gives 403. The whole value has to match, as the shorter and longer variants show, but spaces
// around it do not count.
INSTANTIATE_TEST_SUITE_P(
    Codes, AccessCodeTest,
    ::testing::Values(AccessCase{"off", false, "", nullptr, "", 403, "disabled"},
                      AccessCase{"offEvenWithTheRightCode", false, kCode, "own", kCode, 403, "disabled"},
                      AccessCase{"onWithoutCode", true, "", nullptr, "", 200, nullptr},
                      AccessCase{"onWithoutCodeIgnoresAHeader", true, "", "own", "anything", 200, nullptr},
                      AccessCase{"codeMissing", true, kCode, nullptr, "", 401, "code_required"},
                      AccessCase{"codeBlank", true, kCode, "own", "   ", 401, "code_required"},
                      AccessCase{"codeWrong", true, kCode, "own", "guess", 403, "code_invalid"},
                      AccessCase{"codePrefix", true, kCode, "own", "s3cret", 403, "code_invalid"},
                      AccessCase{"codeLonger", true, kCode, "own", "s3cret-code-2", 403, "code_invalid"},
                      AccessCase{"codeRight", true, kCode, "own", kCode, 200, nullptr},
                      AccessCase{"codeRightWithSpaces", true, kCode, "own", "  s3cret-code ", 200, nullptr},
                      AccessCase{"codeInAnotherHeader", true, kCode, "X-Access-Code", kCode, 401, "code_required"}));

// The settings have to be posted before the calls. The catalog gets a code and so refuses a call
// without it, while the usage meter is only switched on and answers without any.
TEST_F(RoutesTest, AccessCodesSetThroughTheControlEndpointApply) {
    QNetworkAccessManager controller;
    postJson(controller, url(QStringLiteral("/__control/settings")),
             Json::parse(R"({"dev_catalog_lab": {"enabled": true, "code": "lab"}, "usage_meter": {"enabled": true}})"));
    EXPECT_EQ(call("GET", "/api/v1/dev/catalog", {}, {}).status, 401);
    EXPECT_EQ(call("GET", "/api/v1/dev/catalog", {}, {}, {{"X-Dev-Catalog-Code", "lab"}}).status, 200);
    EXPECT_EQ(call("GET", "/api/v1/usage-meter", {}, {}).status, 200);
}

// --- Catalog lab ------------------------------------------------------------------------------

class CatalogLabTest : public RoutesTest, public ::testing::WithParamInterface<RouteCase> {
protected:
    // Switches the area on and leaves the code alone, so the calls below need no access header.
    BackendSettings settings() const override {
        BackendSettings s;
        s.catalogLab.enabled = true;
        return s;
    }
};

// The fixture's expectCase does the sending and checking; a new route needs only a row in the
// table below.
TEST_P(CatalogLabTest, AnswersWithStatusAndMembers) {
    expectCase(GetParam());
}

// The last list of each row names members the answer must have, as paths: "/apps/1/id" in
// listOneCategory needs at least two apps in the email category. The two 422 rows show that
// numbers are not converted: a temperature sent as "0.7" and 512.5 tokens are both refused.
INSTANTIATE_TEST_SUITE_P(
    Lab, CatalogLabTest,
    ::testing::Values(
        RouteCase{"list",
                  "GET",
                  "/api/v1/dev/catalog",
                  "",
                  200,
                  {"/apps/0/id", "/apps/0/name", "/apps/0/category", "/apps/0/enabled", "/categories"}},
        RouteCase{"listOneCategory", "GET", "/api/v1/dev/catalog?category=email", "", 200, {"/apps/1/id"}},
        RouteCase{"detail",
                  "GET",
                  "/api/v1/dev/catalog/summarize",
                  "",
                  200,
                  {"/name", "/description", "/system_instruction", "/user_prompt_template", "/llm/temperature",
                   "/llm/max_tokens", "/enabled", "/options/0/name"}},
        RouteCase{"detailUnknown", "GET", "/api/v1/dev/catalog/nope", "", 404, {}},
        RouteCase{"save",
                  "PUT",
                  "/api/v1/dev/catalog/summarize",
                  R"({"name": "Short", "description": "d", "system_instruction": "s", "user_prompt_template": "{text}",
                      "temperature": 0.7, "max_tokens": 512, "enabled": false, "options": []})",
                  200,
                  {"/name", "/customised"}},
        RouteCase{"saveTemperatureAsText",
                  "PUT",
                  "/api/v1/dev/catalog/summarize",
                  R"({"name": "Short", "temperature": "0.7"})",
                  422,
                  {}},
        RouteCase{"saveFractionalTokens",
                  "PUT",
                  "/api/v1/dev/catalog/summarize",
                  R"({"name": "Short", "max_tokens": 512.5})",
                  422,
                  {}},
        RouteCase{"reset", "POST", "/api/v1/dev/catalog/summarize/reset", "{}", 200, {"/name"}},
        RouteCase{"export", "GET", "/api/v1/dev/catalog/summarize/export", "", 200, {"/catalog_text"}}));

// Follows one edit through the save, the list, the export and the reset. The name holds quotes and
// the instruction a line break, so that the export has something to escape.
TEST_F(CatalogLabTest, AnEditLivesInTheRegistryUntilReset) {
    const Json saved = call("PUT", "/api/v1/dev/catalog/summarize",
                            R"({"name": "Short \"sum\"", "description": "d", "system_instruction": "line\nnext",
                                "user_prompt_template": "{text}", "temperature": 0.7, "max_tokens": 512,
                                "enabled": false, "options": []})")
                           .json();
    // Temperature and token limit are sent at the top level but come back grouped under "llm".
    // Comparing the whole object also rules out further members.
    EXPECT_EQ(saved["llm"], Json::parse(R"({"temperature": 0.7, "max_tokens": 512})"));
    EXPECT_EQ(saved["customised"], true);
    const Json list = call("GET", "/api/v1/dev/catalog?category=writing").json()["apps"];
    // Fatal, because the next lines index the first element, which an empty list does not have.
    // They also rely on the edited app coming first in its category.
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0]["name"], "Short \"sum\"");
    EXPECT_EQ(list[0]["enabled"], false);

    const std::string text = call("GET", "/api/v1/dev/catalog/summarize/export").json()["catalog_text"];
    // The export writes the quotes with a backslash before each: name="Short \"sum\"", including
    // the comma.
    EXPECT_NE(text.find("name=\"Short \\\"sum\\\"\","), std::string::npos) << text;
    EXPECT_NE(text.find("system_instruction=\"line\\nnext\","), std::string::npos) << text;
    EXPECT_NE(text.find("enabled=False,"), std::string::npos) << text;

    // Resetting brings back the built-in name and clears the mark that the save had set.
    const Json reset = call("POST", "/api/v1/dev/catalog/summarize/reset", "{}").json();
    EXPECT_EQ(reset["name"], "Summarize");
    EXPECT_EQ(reset["customised"], false);
}

// --- Usage meter ------------------------------------------------------------------------------

class UsageMeterTest : public RoutesTest {
protected:
    BackendSettings settings() const override {
        BackendSettings s;
        s.usageMeter.enabled = true;
        return s;
    }
};

// Two runs by one install and one by another are reported by install, by tool and as recent runs,
// and the text they carried must not show up anywhere in the report.
TEST_F(UsageMeterTest, CountsAnsweredRunsPerInstallAndToolWithoutTheirText) {
    // Taken before any run, so the exact counts below start from zero.
    EXPECT_EQ(call("GET", "/api/v1/usage-meter", {}, {}).json(),
              Json::parse(R"({"total_runs": 0, "total_tokens": 0, "installs": [], "recent": []})"));

    const std::string secret = R"({"inputs": {"text": "confidential words"}})";
    ASSERT_EQ(call("POST", "/api/v1/apps/summarize/execute", secret, kInstallA).status, 200);
    ASSERT_EQ(call("POST", "/api/v1/apps/summarize/execute", secret, kInstallA).status, 200);
    ASSERT_EQ(
        call("POST", "/api/v1/assistants/run",
             R"({"tool": "email_draft", "text": "confidential words", "style": "formal", "notes": ""})", kInstallB)
            .status,
        200);
    // Refused runs are not counted.
    ASSERT_EQ(call("POST", "/api/v1/apps/translate/execute", secret, kInstallA).status, 501);

    const Json report = call("GET", "/api/v1/usage-meter", {}, {}).json();
    // Searches the whole serialized report, so the text is found under whatever member it might
    // appear.
    EXPECT_FALSE(report.dump().find("confidential") != std::string::npos) << report.dump();
    EXPECT_EQ(report["total_runs"], 3);
    ASSERT_EQ(report["installs"].size(), 2u) << report.dump();
    const Json& first = report["installs"][0];
    EXPECT_EQ(first["runs"], 2);
    EXPECT_EQ(first["install_id"].get<std::string>().size(), 8u);
    // The id is eight characters long and must not be a piece of the install key itself; indexOf
    // gives -1 when it is not found.
    EXPECT_EQ(kInstallA.indexOf(QByteArray::fromStdString(first["install_id"].get<std::string>())), -1);
    // Both runs are merged into one entry. A run counts a quarter of its request body's bytes,
    // rounded up: the body has 42 bytes, (42 + 3) / 4 = 11, so two runs make 22 tokens.
    EXPECT_EQ(first["tools"], Json::parse(R"([{"tool_id": "summarize", "action": "execute", "runs": 2,
                                               "total_tokens": )" +
                                          std::to_string(2 * ((secret.size() + 3) / 4)) + "}]"));
    EXPECT_EQ(report["installs"][1]["tools"][0]["tool_id"], "email_draft");
    EXPECT_EQ(report["recent"][0]["tool_id"], "email_draft");  // newest first
    EXPECT_EQ(report["recent"].size(), 3u);
    // Checked as a sum over the installs, so the token count of the email draft need not be worked
    // out here.
    EXPECT_EQ(report["total_tokens"],
              first["total_tokens"].get<qint64>() + report["installs"][1]["total_tokens"].get<qint64>());
}

// --- Scripting reaches the new routes ---------------------------------------------------------

TEST_F(RoutesTest, ScriptsAndFaultsApplyToTheNewRoutes) {
    // The rule is used up by one request: the first upload gets the scripted 413 and the second
    // reaches the real route.
    backend->script(
        ScriptRule::on("POST", QStringLiteral("/api/v1/{kind}/import")).forNext(1).answer(Response::empty(413)));
    EXPECT_EQ(upload("reader", "a.txt", "text").status, 413);
    EXPECT_EQ(upload("reader", "a.txt", "text").status, 200);

    // For every request while it lasts: the client's HTTP stack resends once after a reset.
    const std::string meeting = R"({"title": "M", "consent_acknowledged": true})";
    // The rule has no count and would go on matching, so its id is kept to remove it before the
    // last call to this route.
    const quint64 reset = backend->script(
        ScriptRule::on("POST", QStringLiteral("/api/v1/meetings")).deliver(Delivery().resetBeforeHead()));
    EXPECT_EQ(call("POST", "/api/v1/meetings", meeting).error, QNetworkReply::RemoteHostClosedError);
    backend->scripts().remove(reset);
    EXPECT_EQ(call("POST", "/api/v1/meetings", meeting).status, 201);

    // A delivery-only rule slows the real route's answer but keeps it.
    backend->script(ScriptRule::on("*", QStringLiteral("/api/v1/research-projects/"))
                        .forNext(1)
                        .deliver(Delivery().withHeadDelay(30ms)));
    // The delay rule sets no answer, so status and title still come from the route itself.
    const HttpResult slowed = call("POST", "/api/v1/research-projects/", R"({"title": "Slow"})");
    EXPECT_EQ(slowed.status, 201);
    EXPECT_EQ(slowed.json()["title"], "Slow");
    // Only a lower bound: a busy machine may add any amount of time to the 30 ms.
    EXPECT_GE(slowed.headAtMs, 30);
}

}  // namespace
}  // namespace quillon::backend::test
