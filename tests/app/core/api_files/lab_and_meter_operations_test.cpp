// The catalog lab's and the usage meter's typed operations as the backend receives them (method,
// address with the tool id as one encoded segment, body, access code) and how each reads its reply.
#include "tests/app/core/api/api_client_fixture.h"

#include "app/core/api/api_exception.h"
#include "app/core/api/catalog_lab_api.h"
#include "app/core/api/usage_meter_api.h"

#include <functional>

namespace quillon::test {
namespace {

// Runs one operation and describes what it read, as text.
using Operation = std::function<std::string(std::shared_ptr<BrindlexApi>)>;

// One row of the table: the scripted reply, the request that must reach the backend, and the text
// the operation must make of the reply. The test loop scripts the reply for the row's path, calls
// run, compares its text with read, and only then checks method, target, body and code against the
// logged request.
struct OperationCase {
    const char* name;
    Operation run;
    const char* reply;                // JSON the backend answers with
    const char* method;
    // The part before the question mark also serves as the path the reply is scripted for; the
    // whole text, still percent-encoded, is compared with the logged target.
    const char* target;               // path and query as received
    // An absent body and "{}" are different expectations: the reset row demands an empty object,
    // while the GET rows demand no bytes at all.
    std::optional<std::string> body;  // JSON text, absent for no body at all
    // When absent, the row asserts that neither access-code header was sent, not merely that its
    // value is left unchecked.
    std::optional<std::pair<std::string, std::string>> code;  // the access-code header expected
    std::string read;                 // what the operation made of the reply
};

// The count comes first so that dropped entries show up: five entries of which two are objects
// read as "2 apps:" followed by those two, and an empty list leaves just "0 apps:".
std::string describeTools(const std::vector<Json>& apps) {
    std::string out = std::to_string(apps.size()) + " apps:";
    for (const Json& app : apps) out += " " + toJsonText(app);
    return out;
}

// An absent tool gives "none", which keeps it apart from a tool whose fields are all empty or
// defaulted. Empty fields still print their label, as in "max= enabled=yes", so a wrongly filled
// default changes the text.
std::string describeTool(const std::optional<CatalogLabTool>& tool) {
    if (!tool) return "none";
    return "name=" + tool->name() + " description=" + tool->description() + " system=" +
           tool->systemInstruction() + " template=" + tool->userPromptTemplate() + " temperature=" +
           tool->temperature() + " max=" + tool->maxTokens() + " enabled=" + (tool->enabled() ? "yes" : "no") +
           " options=" + toJsonText(tool->options());
}

// The returned object is a temporary that lives until the end of the full expression. Calling
// settle around the operation in that same expression therefore finishes the task while its lab
// object still exists.
CatalogLabApi lab(std::shared_ptr<BrindlexApi> api) { return CatalogLabApi(std::move(api)); }

// These values come back in the body expected by the save row: 0.5 and 256 as JSON numbers, false
// as a boolean, and "{text}" untouched. Change them together with that row.
CatalogLabEdit anEdit() {
    return {.name = "N",
            .description = "D",
            .systemInstruction = "S",
            .userPromptTemplate = "U {text}",
            .temperature = 0.5,
            .maxTokens = 256,
            .enabled = false,
            .options = parseJson(R"([{"key":"tone"}])")};
}

// The rows also pin how odd fields are read. In the slash-and-space row the number 7 becomes the
// text "7", null becomes empty, the string "no" still counts as enabled, and the option 2 is
// dropped for not being an object. A null max_tokens reads as empty, whereas an llm that is no
// object gives the defaults 0.2 and 1024.
const std::vector<OperationCase> kCases = {
    {"list of every tool, with the code trimmed",
     [](auto api) { return describeTools(settle(lab(api).listTools(std::nullopt, "  lab-code \t"))); },
     R"({"apps":[{"id":"a"},3,"x",null,{"id":"b"}]})", "GET", "/api/v1/dev/catalog", std::nullopt,
     std::pair<std::string, std::string>{"X-Dev-Catalog-Code", "lab-code"}, R"(2 apps: {"id":"a"} {"id":"b"})"},
    {"list of one category, encoded in the query",
     [](auto api) { return describeTools(settle(lab(api).listTools("notes & more", std::nullopt))); },
     R"({"apps":"none"})", "GET", "/api/v1/dev/catalog?category=notes%20%26%20more", std::nullopt, std::nullopt,
     "0 apps:"},
    {"list whose reply is no object", [](auto api) { return describeTools(settle(lab(api).listTools({}, {}))); },
     R"([{"id":"a"}])", "GET", "/api/v1/dev/catalog", std::nullopt, std::nullopt, "0 apps:"},
    {"a blank code is not sent", [](auto api) { return describeTools(settle(lab(api).listTools({}, "   "))); },
     R"({"apps":[]})", "GET", "/api/v1/dev/catalog", std::nullopt, std::nullopt, "0 apps:"},
    {"open a tool whose id holds a slash and a space",
     [](auto api) { return describeTool(settle(lab(api).openTool("a/b c", "k"))); },
     R"({"name":"N","description":7,"system_instruction":null,"llm":{"temperature":0.7,"max_tokens":null},
         "enabled":"no","options":[{"key":"tone"},2]})",
     "GET", "/api/v1/dev/catalog/a%2Fb%20c", std::nullopt,
     std::pair<std::string, std::string>{"X-Dev-Catalog-Code", "k"},
     R"(name=N description=7 system= template= temperature=0.7 max= enabled=yes options=[{"key":"tone"}])"},
    {"open a tool without llm numbers", [](auto api) { return describeTool(settle(lab(api).openTool("t1", {}))); },
     R"({"llm":"fast","enabled":false})", "GET", "/api/v1/dev/catalog/t1", std::nullopt, std::nullopt,
     "name= description= system= template= temperature=0.2 max=1024 enabled=no options=[]"},
    {"open a tool whose reply is no object",
     [](auto api) { return describeTool(settle(lab(api).openTool("t1", {}))); }, R"("t1")", "GET",
     "/api/v1/dev/catalog/t1", std::nullopt, std::nullopt, "none"},
    {"save an edit",
     [](auto api) {
         // The task yields nothing worth describing, so the fixed word only shows that it ended
         // without throwing; the request itself is checked by the loop.
         settle(lab(api).saveTool("t 1", anEdit(), "k"));
         return std::string("saved");
     },
     R"({"ok":true})", "PUT", "/api/v1/dev/catalog/t%201",
     R"({"name":"N","description":"D","system_instruction":"S","user_prompt_template":"U {text}",
         "temperature":0.5,"max_tokens":256,"enabled":false,"options":[{"key":"tone"}]})",
     std::pair<std::string, std::string>{"X-Dev-Catalog-Code", "k"}, "saved"},
    {"reset a tool",
     [](auto api) {
         settle(lab(api).resetTool("t1", {}));
         return std::string("reset");
     },
     R"({"ok":true})", "POST", "/api/v1/dev/catalog/t1/reset", "{}", std::nullopt, "reset"},
    {"export a tool",
     [](auto api) { return settle(lab(api).exportTool("t1", "k")).value_or("none"); },
     R"j({"catalog_text":"CatalogApp(id=\"t1\")"})j", "GET", "/api/v1/dev/catalog/t1/export", std::nullopt,
     std::pair<std::string, std::string>{"X-Dev-Catalog-Code", "k"}, R"j(CatalogApp(id="t1"))j"},
    {"an export without its text is empty",
     [](auto api) { return "[" + settle(lab(api).exportTool("t1", {})).value_or("none") + "]"; },
     R"({"catalog_text":null})", "GET", "/api/v1/dev/catalog/t1/export", std::nullopt, std::nullopt, "[]"},
    {"an export whose reply is no object",
     [](auto api) { return settle(lab(api).exportTool("t1", {})).value_or("none"); }, "[1]", "GET",
     "/api/v1/dev/catalog/t1/export", std::nullopt, std::nullopt, "none"},
    {"the usage report, with the code trimmed",
     [](auto api) {
         // The report is optional: an object is printed whole, anything else becomes "none". The
         // spaces around the code must be gone from the header.
         const auto report = settle(UsageMeterApi(api).report(" owner "));
         return report ? toJsonText(*report) : std::string("none");
     },
     R"({"total_runs":3})", "GET", "/api/v1/usage-meter", std::nullopt,
     std::pair<std::string, std::string>{"X-Usage-Meter-Code", "owner"}, R"({"total_runs":3})"},
    {"a usage report that is no object",
     [](auto api) {
         // An array holding a report object is not unwrapped; it counts as no report.
         const auto report = settle(UsageMeterApi(api).report(std::nullopt));
         return report ? toJsonText(*report) : std::string("none");
     },
     R"([{"total_runs":3}])", "GET", "/api/v1/usage-meter", std::nullopt, std::nullopt, "none"},
};

class LabAndMeterOperations : public ApiClientTest {
protected:
    // The fixture's client, shared without being owned, as the operations hold their client.
    std::shared_ptr<BrindlexApi> shared() {
        // The aliasing constructor with an empty owner gives a pointer that counts no references
        // and deletes nothing, so the fixture's client is not destroyed twice. It is valid only
        // while the fixture lives, hence tasks are settled within the test body.
        return std::shared_ptr<BrindlexApi>(std::shared_ptr<void>(), client.get());
    }
};

TEST_F(LabAndMeterOperations, SendEachRequestAndReadItsReply) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Keeps what stands before the first question mark, so
        // "/api/v1/dev/catalog?category=notes%20%26%20more" is scripted as "/api/v1/dev/catalog".
        const QString path = QString::fromUtf8(c.target).section(u'?', 0, 0);
        // The rule is limited to one request because many rows share a path but need different
        // replies.
        server->script(ScriptRule::on("*", path).forNext(1).answer(Response::json(parseJson(c.reply))));
        // The call has to come before the log is read, since it is what produces the request
        // examined below.
        EXPECT_EQ(c.run(shared()), c.read);

        const LoggedRequest& got = lastRequest();
        EXPECT_EQ(got.request.method.toStdString(), c.method);
        EXPECT_EQ(got.request.target().toStdString(), c.target);
        if (c.body) {
            // Both sides are parsed first, so the line breaks and spacing in the table's raw
            // strings do not count.
            EXPECT_EQ(parseJson(got.request.body.toStdString()), parseJson(*c.body));
        } else {
            EXPECT_TRUE(got.request.body.isEmpty());
        }
        // Either header is picked up whichever API was called, and name and value are compared as
        // a pair. A lab call that sent the meter's header would fail here, as would a blank code
        // sent as an empty header.
        std::optional<std::pair<std::string, std::string>> code;
        for (const auto& header : applicationHeaders(got)) {
            if (header.first == "X-Dev-Catalog-Code" || header.first == "X-Usage-Meter-Code") code = header;
        }
        EXPECT_EQ(code, c.code);
    }
}

// Dots are not changed by percent-encoding, and URL resolution treats these two segments as "here"
// and "parent". Sent as ids they could address another resource, so each operation that takes an
// id must refuse them.
TEST_F(LabAndMeterOperations, AnIdThatIsNoPathSegmentFailsTheTaskWithoutARequest) {
    for (const char* id : {".", ".."}) {
        const std::size_t before = server->log().entries().size();
        // The lambdas that are coroutines read id from their closure, which must outlive the
        // running task. The vector holding them lives for the whole loop, and each task is settled
        // within its own pass.
        for (const auto& operation : std::vector<std::function<QCoro::Task<>(const CatalogLabApi&)>>{
                 [id](const CatalogLabApi& api) -> QCoro::Task<> {
                     // Awaiting the typed task and dropping its result turns it into a plain
                     // Task<>, so all four operations fit one function type.
                     auto open = api.openTool(id, std::nullopt);
                     co_await std::move(open);
                 },
                 [id](const CatalogLabApi& api) { return api.saveTool(id, anEdit(), {}); },
                 [id](const CatalogLabApi& api) { return api.resetTool(id, {}); },
                 [id](const CatalogLabApi& api) -> QCoro::Task<> {
                     auto fetch = api.exportTool(id, std::nullopt);
                     co_await std::move(fetch);
                 }}) {
            const CatalogLabApi api(shared());
            // The task is created outside the assertion on purpose of what is tested: the error
            // must arrive through the task. An operation that threw straight from the call would
            // escape EXPECT_THROW and fail the test.
            QCoro::Task<> task = operation(api);
            EXPECT_THROW(settle(std::move(task)), ApiException) << id;
        }
        // An unchanged entry count shows that the refusal happened before anything reached the
        // server.
        EXPECT_EQ(server->log().entries().size(), before) << id;
    }
}

}  // namespace
}  // namespace quillon::test
