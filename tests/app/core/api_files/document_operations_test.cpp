// The typed JSON operations of files and documents as the backend receives them (method, path,
// header set, body members in order), the time limit of every operation, and whole round trips
// through the stand-in's own routes: what is uploaded or rendered downloads again byte for byte.
#include "tests/app/core/api/api_client_fixture.h"

#include "app/core/api/api_exception.h"

#include <QElapsedTimer>
#include <QFile>

#include <functional>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using HeaderList = std::vector<std::pair<std::string, std::string>>;
using Call = std::function<QCoro::Task<>(ApiClient&)>;

// The header set an operation sends. client is the JSON pair plus the three X- headers, and
// jsonPair is Content-Type and Accept alone, which the three downloads use.
enum class Sent { client, jsonPair };

struct TypedCase {
    const char* name;
    Call call;
    // Used both as the rule's pattern and as the exact target expected, so it must be a literal
    // path without placeholders.
    const char* path;
    Sent headers;
    const char* body;  // the exact JSON text, members in the order sent; "" for no body
};

class TypedRequest : public ApiClientTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedRequest, SendsItsPathHeadersAndBodyInOrder) {
    const TypedCase& c = GetParam();
    // Fetched before the call so that the expected header can be compared with the key the client
    // sends.
    const std::string key = installKey();
    // Any method matches, so a request with the wrong one is still answered and then fails the
    // method check below with a clear message. An empty object is enough of a reply for each
    // operation listed.
    server->script(ScriptRule::on("*", c.path).answer(Response::json(Json::object())));
    settle(c.call(*client));

    const LoggedRequest& got = lastRequest();
    // The method follows from the body: a case with body text expects POST and one with "" expects
    // GET. The body pointer must therefore not be null.
    EXPECT_EQ(got.request.method.toStdString(), *c.body ? "POST" : "GET");
    EXPECT_EQ(got.request.target().toStdString(), c.path);
    EXPECT_EQ(got.request.body.toStdString(), c.body);
    // The lists are compared whole and in order, so an extra, missing or moved header fails the
    // case. A GET is expected to carry Content-Type as well.
    HeaderList want = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    if (c.headers == Sent::client) {
        want.emplace_back("X-Vornik-Install", key);
        want.emplace_back("X-Vornik-Version", "0.1.0");
        want.emplace_back("X-Zeph-Product", "quillon");
    }
    EXPECT_EQ(applicationHeaders(got), want);
}

// One request shared by the plan, execute and reply tests. The slash in "f/1" shows that a file id
// goes into the body unescaped, as it is not part of the path here.
SheetChangeRequest sheetChange() {
    SheetChangeRequest request{.toolId = "merge", .fileId = "f/1", .sheet = "Q1", .instruction = "Join them",
                               .secondFileId = "f2", .options = {}};
    request.options["key"] = "id";
    return request;
}

// Plan and execute are given the same request, and their bodies differ only in the final
// "approve":true that executing adds. The closing lambda makes each case's name part of the test
// name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sheets, TypedRequest,
    ::testing::Values(
        TypedCase{"SheetTools", [](ApiClient& a) -> QCoro::Task<> { co_await a.sheetTools(); },
                  "/api/v1/sheets/tools", Sent::client, ""},
        TypedCase{"InspectSheet",
                  [](ApiClient& a) -> QCoro::Task<> { co_await a.inspectSheet("f/1", "Q1"); },
                  "/api/v1/sheets/workspace/inspect", Sent::client, R"({"file_id":"f/1","sheet":"Q1"})"},
        TypedCase{"PlanSheetChange",
                  [](ApiClient& a) -> QCoro::Task<> { co_await a.planSheetChange(sheetChange()); },
                  "/api/v1/sheets/workspace/plan", Sent::client,
                  R"({"tool_id":"merge","file_id":"f/1","sheet":"Q1","instruction":"Join them","second_file_id":"f2","options":{"key":"id"}})"},
        TypedCase{"ExecuteSheetChangeApproves",
                  [](ApiClient& a) -> QCoro::Task<> { co_await a.executeSheetChange(sheetChange()); },
                  "/api/v1/sheets/workspace/execute", Sent::client,
                  R"({"tool_id":"merge","file_id":"f/1","sheet":"Q1","instruction":"Join them","second_file_id":"f2","options":{"key":"id"},"approve":true})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two rules for empty values meet here. An empty title or blank instructions are left out of the
// body, while notes, references and style are sent as "". Instructions are trimmed first, so " \t
// " counts as blank. Argument order is not body order: exportAssistant("Result", "docx", "Mail",
// "email_draft") sends tool, text, format and then content.
INSTANTIATE_TEST_SUITE_P(
    Documents, TypedRequest,
    ::testing::Values(
        TypedCase{"RenderDocument",
                  [](ApiClient& a) -> QCoro::Task<> { co_await a.renderDocument("report", "pdf", "# Hi", "T"); },
                  "/api/v1/documents/render", Sent::client,
                  R"({"document_type":"report","title":"T","preview_text":"# Hi","format":"pdf"})"},
        TypedCase{"DraftDocumentWithTitle",
                  [](ApiClient& a) -> QCoro::Task<> { co_await a.draftDocument("memo", "Ask for funds", "Plan"); },
                  "/api/v1/documents/draft", Sent::client,
                  R"({"document_type":"memo","instruction":"Ask for funds","notes":"","references":"","title":"Plan","use_llm":true})"},
        TypedCase{"DraftDocumentWithoutTitle",
                  [](ApiClient& a) -> QCoro::Task<> { co_await a.draftDocument("memo", "Ask", ""); },
                  "/api/v1/documents/draft", Sent::client,
                  R"({"document_type":"memo","instruction":"Ask","notes":"","references":"","use_llm":true})"},
        TypedCase{"ReadDocumentText",
                  [](ApiClient& a) -> QCoro::Task<> { co_await a.readDocumentText("up-1"); },
                  "/api/v1/reader/text", Sent::client, R"({"file_id":"up-1"})"},
        TypedCase{"DraftPresentationTrimsInstructions",
                  [](ApiClient& a) -> QCoro::Task<> { co_await a.draftPresentation("brief", "  Keep it short \n", "Body", "Deck"); },
                  "/api/v1/presentations/draft", Sent::client,
                  R"({"text":"Body","title":"Deck","depth":"brief","instructions":"Keep it short","use_llm":true})"},
        TypedCase{"DraftPresentationBlankInstructionsAndNoTitle",
                  [](ApiClient& a) -> QCoro::Task<> { co_await a.draftPresentation("deep", " \t ", "Body", ""); },
                  "/api/v1/presentations/draft", Sent::client,
                  R"({"text":"Body","depth":"deep","use_llm":true})"},
        TypedCase{"RenderPresentation",
                  [](ApiClient& a) -> QCoro::Task<> { co_await a.renderPresentation("# D\n## S", "slate", "D"); },
                  "/api/v1/presentations/render", Sent::client,
                  R"({"title":"D","outline_text":"# D\n## S","theme":"slate"})"},
        TypedCase{"RunAssistantSendsAllFourEvenEmpty",
                  [](ApiClient& a) -> QCoro::Task<> { co_await a.runAssistant("", "", "Mail", "email_draft"); },
                  "/api/v1/assistants/run", Sent::client,
                  R"({"tool":"email_draft","text":"Mail","style":"","notes":""})"},
        TypedCase{"ExportAssistant",
                  [](ApiClient& a) -> QCoro::Task<> { co_await a.exportAssistant("Result", "docx", "Mail", "email_draft"); },
                  "/api/v1/assistants/export", Sent::client,
                  R"({"tool":"email_draft","text":"Mail","format":"docx","content":"Result"})"},
        TypedCase{"PostAnalysisSendsTheCallersObject",
                  [](ApiClient& a) -> QCoro::Task<> { co_await a.postAnalysis("/api/v1/reader/ask", parseJson(R"({"file_id":"f","question":"q"})")); },
                  "/api/v1/reader/ask", Sent::client, R"({"file_id":"f","question":"q"})"},
        TypedCase{"DownloadUpload",
                  [](ApiClient& a) -> QCoro::Task<> { co_await a.downloadUpload("f1"); },
                  "/api/v1/files/f1", Sent::jsonPair, ""},
        TypedCase{"DownloadDocument",
                  [](ApiClient& a) -> QCoro::Task<> { co_await a.downloadDocument("d1"); },
                  "/api/v1/documents/d1/file", Sent::jsonPair, ""},
        TypedCase{"DownloadPresentation",
                  [](ApiClient& a) -> QCoro::Task<> { co_await a.downloadPresentation("p1"); },
                  "/api/v1/presentations/p1/file", Sent::jsonPair, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Time limits ---

struct LimitCase {
    const char* name;
    Call call;
    const char* method;
    // Used only to match the request, so unlike the path of a TypedCase it may hold a placeholder
    // such as {id}.
    const char* path;
    // Written out here independently of the client, so changing an operation's limit there means
    // changing its case too.
    std::chrono::milliseconds limit;  // the operation's own, before scaling
};

class OperationLimit : public ApiClientTest, public ::testing::WithParamInterface<LimitCase> {
protected:
    // Each case scales its operation's limit to this, so every case waits about as long. Long
    // enough that a loaded run's late timer (a few hundred milliseconds seen under sanitizers)
    // stays inside the upper margin.
    static constexpr std::chrono::milliseconds kWindow{800};
};

// Against a backend that never answers, the operation gives up after its own limit: not before
// 90% of it (a shorter limit of another operation), and before 145% (a longer one; the longest
// wait a loaded run may add to the timer lies within the margin). Limits that differ by less
// than that, such as 90 s and 120 s, are not told apart.
TEST_P(OperationLimit, GivesUpAfterItsOwnLimit) {
    const LimitCase& c = GetParam();
    installKey();  // the key is made before the clock starts
    // Turns the case's limit into the common window. For 8 s the scale is 800 / 8000 = 0.1, and
    // for 180 s it is 800 / 180000, about 0.0044. If the client really uses the limit named in the
    // case, both wait 800 ms.
    setTimeLimitScale(double(kWindow.count()) / double(c.limit.count()));
    // The server takes the request but sends no status line, so nothing except the client's own
    // limit can end the call.
    server->script(ScriptRule::on(c.method, c.path).deliver(Delivery().stallBeforeHead()));
    QElapsedTimer clock;
    clock.start();
    try {
        settle(c.call(*client));
        // Records the failure without returning, so the elapsed time is still checked and
        // reported.
        ADD_FAILURE() << "a backend that never answered was taken as an answer";
    } catch (const ApiException& e) {
        // These operations report a time-out as an ApiException with the unreachable-backend text
        // and no status code, whereas the event stream throws TimeoutError.
        EXPECT_EQ(e.message(), unreachableBackendMessage(baseUrl()));
        EXPECT_FALSE(e.statusCode());
    }
    const qint64 elapsed = clock.elapsed();
    // The accepted range is 720 ms up to, but not including, 1160 ms. An operation that used 30 s
    // where its case says 60 s would stop after 400 ms, and one that used 60 s where its case says
    // 30 s would wait 1600 ms. Both fall outside.
    EXPECT_GE(elapsed, kWindow.count() * 9 / 10);
    EXPECT_LT(elapsed, kWindow.count() * 145 / 100);
}

// Lets the table give limits in whole seconds. Converting them to the field's milliseconds loses
// nothing, so it happens implicitly.
LimitCase limitCase(const char* name, Call call, const char* method, const char* path,
                    std::chrono::seconds limit) {
    return LimitCase{name, std::move(call), method, path, limit};
}

// The path given to an operation is not always the path requested. literatureApi("/corpus") asks
// for /api/v1/literature/corpus, and researchProjectsApi("/") keeps its trailing slash, while
// sheetsApi and meetingsApi take the full path. A new case must name the requested path, or its
// rule will not match and stall the call.
INSTANTIATE_TEST_SUITE_P(
    Limits, OperationLimit,
    ::testing::Values(
        limitCase("Health", [](ApiClient& a) -> QCoro::Task<> { co_await a.health(); }, "GET", "/health", 8s),
        limitCase("Echo", [](ApiClient& a) -> QCoro::Task<> { co_await a.echo("e"); }, "POST", "/api/v1/echo", 8s),
        limitCase("Download", [](ApiClient& a) -> QCoro::Task<> { co_await a.downloadUpload("f"); }, "GET", "/api/v1/files/{id}", 30s),
        limitCase("RenderDocument", [](ApiClient& a) -> QCoro::Task<> { co_await a.renderDocument("r", "pdf", "t", "T"); }, "POST", "/api/v1/documents/render", 30s),
        limitCase("DraftDocument", [](ApiClient& a) -> QCoro::Task<> { co_await a.draftDocument("r", "i", ""); }, "POST", "/api/v1/documents/draft", 90s),
        limitCase("ReadDocumentText", [](ApiClient& a) -> QCoro::Task<> { co_await a.readDocumentText("f"); }, "POST", "/api/v1/reader/text", 60s),
        limitCase("DraftPresentation", [](ApiClient& a) -> QCoro::Task<> { co_await a.draftPresentation("d", "", "t", ""); }, "POST", "/api/v1/presentations/draft", 90s),
        limitCase("RenderPresentation", [](ApiClient& a) -> QCoro::Task<> { co_await a.renderPresentation("o", "t", "T"); }, "POST", "/api/v1/presentations/render", 30s),
        limitCase("RunAssistant", [](ApiClient& a) -> QCoro::Task<> { co_await a.runAssistant("", "", "t", "x"); }, "POST", "/api/v1/assistants/run", 180s),
        limitCase("ExportAssistant", [](ApiClient& a) -> QCoro::Task<> { co_await a.exportAssistant("c", "pdf", "t", "x"); }, "POST", "/api/v1/assistants/export", 30s),
        limitCase("PostAnalysis", [](ApiClient& a) -> QCoro::Task<> { co_await a.postAnalysis("/api/v1/tasks/extract", Json::object()); }, "POST", "/api/v1/tasks/extract", 90s),
        limitCase("PersonalApi", [](ApiClient& a) -> QCoro::Task<> { co_await a.personalApi("/api/v1/personal-apps"); }, "GET", "/api/v1/personal-apps", 8s),
        limitCase("MeetingsApi", [](ApiClient& a) -> QCoro::Task<> { co_await a.meetingsApi("/api/v1/meetings"); }, "GET", "/api/v1/meetings", 30s),
        limitCase("LiteratureApi", [](ApiClient& a) -> QCoro::Task<> { co_await a.literatureApi("/corpus", "GET", {}); }, "GET", "/api/v1/literature/corpus", 60s),
        limitCase("ResearchProjectsApi", [](ApiClient& a) -> QCoro::Task<> { co_await a.researchProjectsApi("/", "GET", {}); }, "GET", "/api/v1/research-projects/", 90s),
        limitCase("SheetsApi", [](ApiClient& a) -> QCoro::Task<> { co_await a.sheetsApi("/api/v1/sheets/tools"); }, "GET", "/api/v1/sheets/tools", 90s),
        limitCase("CatalogLabApi", [](ApiClient& a) -> QCoro::Task<> { co_await a.catalogLabApi("/api/v1/dev/catalog", "GET", {}, {}); }, "GET", "/api/v1/dev/catalog", 30s),
        limitCase("UsageMeterApi", [](ApiClient& a) -> QCoro::Task<> { co_await a.usageMeterApi("/api/v1/usage-meter", {}); }, "GET", "/api/v1/usage-meter", 30s),
        limitCase("ImportHead", [](ApiClient& a) -> QCoro::Task<> { co_await a.importAnalysis("x", "a.txt", "reader"); }, "POST", "/api/v1/reader/import", 30s),
        limitCase("CombineHead", [](ApiClient& a) -> QCoro::Task<> {
            std::vector<UploadSource> files(1, UploadSource("x"));  // no braced list in a co_await
            co_await a.combineDocuments(std::vector<std::string>(), std::move(files), "", "");
        }, "POST", "/api/v1/documents/combine", 120s)),
    [](const auto& info) { return std::string(info.param.name); });

using SheetReplies = ApiClientTest;

// A spreadsheet reply that is not a JSON object cannot be read, whichever operation asked; the
// tool list alone reads such a reply as no tools, so the built-in ones stay.
TEST_F(SheetReplies, OnlyJsonObjectsRead) {
    // Two are valid JSON of the wrong kind, an array and a string, and the third has no body at
    // all. None can pass for an object.
    const std::vector<Response> replies = {Response::bytes(200, "[1]", "application/json"),
                                           Response::bytes(200, "\"ok\"", "application/json"),
                                           Response::empty(204)};
    for (const Response& reply : replies) {
        // The four rules each serve one request and are used up by the four calls below, so the
        // next reply starts with none left over. A call added here needs a rule of its own.
        server->script(ScriptRule::on("*", "/api/v1/sheets/workspace/inspect").forNext(1).answer(reply));
        server->script(ScriptRule::on("*", "/api/v1/sheets/workspace/plan").forNext(1).answer(reply));
        server->script(ScriptRule::on("*", "/api/v1/sheets/workspace/execute").forNext(1).answer(reply));
        server->script(ScriptRule::on("*", "/api/v1/sheets/tools").forNext(1).answer(reply));
        EXPECT_THROW(settle(client->inspectSheet("f1", "S")), JsonFormatError);
        EXPECT_THROW(settle(client->planSheetChange(sheetChange())), JsonFormatError);
        EXPECT_THROW(settle(client->executeSheetChange(sheetChange())), JsonFormatError);
        // An empty list and no exception: for the tool list an unusable reply means no tools,
        // while the three operations above must not mistake it for a result.
        EXPECT_TRUE(settle(client->sheetTools()).empty());
    }
}

TEST_F(SheetReplies, ToolsAreTheListedObjects) {
    // The array mixes objects with a string and a number. Entries that are not objects are skipped
    // one by one and the others keep their order, so a and c remain.
    server->script(ScriptRule::on("GET", "/api/v1/sheets/tools")
                       .forNext(1)
                       .answer(Response::json(parseJson(R"({"tools":[{"id":"a"},"b",7,{"id":"c"}]})"))));
    EXPECT_EQ(settle(client->sheetTools()), (std::vector<Json>{parseJson(R"({"id":"a"})"), parseJson(R"({"id":"c"})")}));
    // Here "tools" is itself an object. It looks like a single tool, but only an array is read as
    // a list, so the result is empty.
    server->script(ScriptRule::on("GET", "/api/v1/sheets/tools").forNext(1).answer(Response::json(parseJson(R"({"tools":{"id":"a"}})"))));
    EXPECT_TRUE(settle(client->sheetTools()).empty());
}

// --- Round trips through the stand-in's own routes ---

class DocumentJourney : public ApiClientTest {};

TEST_F(DocumentJourney, AnUploadReadsAsTextAndDownloadsByteForByte) {
    const QByteArray content = "# Methods\nWe sampled 40 sites.\n\n# Results\nMost sites were dry.\n";
    // The upload is read from a real file on disk. The id that comes back is the only link between
    // this call and the download and text requests that follow.
    const StoredUpload upload = settle(client->importAnalysis(
        UploadSource::fromFile(writeFile("paper.txt", content)), "paper.txt", "reader"));
    // Stops the test here, because an empty id would turn the requests below into ones for a
    // different path.
    ASSERT_FALSE(upload.id().empty());
    EXPECT_EQ(upload.filename(), "paper.txt");
    EXPECT_EQ(settle(client->downloadUpload(upload.id())), content);

    const DocumentTextResult text = settle(client->readDocumentText(upload.id()));
    // Looks for one sentence and not the whole content, so the reader may lay out the text in its
    // own way. The download above is what must match exactly.
    EXPECT_NE(text.text().find("We sampled 40 sites."), std::string::npos) << text.text();
    EXPECT_FALSE(text.sections().empty());
}

TEST_F(DocumentJourney, ASheetUploadDownloadsByteForByte) {
    // The length is given because the data holds a zero byte, at which a plain C string would end
    // after 22 bytes. The count is 12 for the header line, 9 for the alpha line and 3 raw bytes,
    // 24 in all. Change it together with the text. The CR LF pairs and the byte 0xFF would show
    // any line-end or text conversion on the way.
    const QByteArray content("name,count\r\nalpha,1\r\n\xff\x00\x01", 24);
    const StoredUpload upload = settle(client->importAnalysis(
        UploadSource::fromFile(writeFile("counts.csv", content)), "counts.csv", "sheets"));
    ASSERT_FALSE(upload.id().empty());
    EXPECT_EQ(settle(client->downloadUpload(upload.id())), content);
}

TEST_F(DocumentJourney, CombinedFilesBecomeOneDraftWithTheGivenTitle) {
    // Names and sources are separate lists matched by position, so they must have the same length
    // and order. One source is a file and the other is held in memory, which takes both kinds
    // through a single request.
    const DocumentDraft draft = settle(client->combineDocuments(
        {"a.txt", "b.txt"},
        {UploadSource::fromFile(writeFile("a.txt", "First source.\n")), UploadSource("Second source.\n")},
        "Merge them", "Joint report"));
    EXPECT_EQ(draft.title(), "Joint report");
    EXPECT_FALSE(draft.previewText().empty());
}

TEST_F(DocumentJourney, RenderedDocumentsAndExportsDownload) {
    // Rendering returns only a description of the file. Its bytes are fetched by id in a second
    // request, so an empty id has to stop the test first.
    const DocumentFileInfo rendered =
        settle(client->renderDocument("report", "docx", "# Findings\n- One", "Findings"));
    ASSERT_FALSE(rendered.id().empty());
    EXPECT_FALSE(settle(client->downloadDocument(rendered.id())).isEmpty());

    // The assistant's preview text becomes the content of the export, while the tool and the
    // original text are passed again, since the export request carries them itself.
    const AssistantResult result = settle(client->runAssistant("", "formal", "Please send the report.", "email_reply"));
    const DocumentFileInfo exported =
        settle(client->exportAssistant(result.previewText(), "pdf", "Please send the report.", "email_reply"));
    ASSERT_FALSE(exported.id().empty());
    // An exported file is fetched through the same call as a rendered document, so its id must be
    // valid there too.
    EXPECT_FALSE(settle(client->downloadDocument(exported.id())).isEmpty());
}

TEST_F(DocumentJourney, ADraftedDeckRendersWithATitleSlideAndDownloads) {
    const PresentationDraft draft = settle(client->draftPresentation(
        "talking_points", "", "Soil moisture fell. Yields dropped. Irrigation helped.", "Field season"));
    ASSERT_FALSE(draft.outlineText().empty());
    // The outline goes back just as the draft returned it, so this also checks that the text the
    // drafting step writes is text the renderer can read.
    const PresentationFileInfo deck =
        settle(client->renderPresentation(draft.outlineText(), "slate", draft.title()));
    // Rendering puts a title slide in front of the slides the draft counted: a draft of 3 gives a
    // deck of 4.
    EXPECT_EQ(deck.slideCount(), draft.slideCount() + 1);
    EXPECT_FALSE(settle(client->downloadPresentation(deck.id())).isEmpty());
}

TEST_F(DocumentJourney, AMissingFileIsTheBackendsErrorNotEmptyBytes) {
    try {
        // A download returns raw bytes, so without an exception the caller could not tell the
        // error body from the content of a file.
        settle(client->downloadDocument("no-such-document"));
        FAIL() << "no exception";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 404);
        EXPECT_FALSE(e.message().empty());
    }
}

// The client does not look at what a download holds: a JSON error with status 200 is bytes.
TEST_F(DocumentJourney, ADownloadKeepsWhateverBytesCameWithSuccess) {
    // Shaped like a backend error on purpose. With status 200 the same bytes must come back
    // untouched, because a user's own file may look like this. It is the status that separates
    // this from the 404 above.
    const QByteArray body = R"({"error":{"code":"x","message":"not a file"}})";
    server->script(ScriptRule::on("GET", "/api/v1/files/{id}").answer(Response::bytes(200, body, "application/json")));
    EXPECT_EQ(settle(client->downloadUpload("f1")), body);
}

}  // namespace
}  // namespace quillon::test
