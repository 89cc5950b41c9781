// The file and document areas over real HTTP: reader and tasks, downloads, the document studio,
// presentations and the office assistant; uploads going in and the same bytes coming out.
#include "tests/tools/backend_routes/routes_fixture.h"

#include "tests/support/qt_test_support.h"

#include <QHttpMultiPart>
#include <QNetworkReply>

namespace quillon::backend::test {
namespace {

// Each table row runs as its own test on a freshly set up fixture. The rows name files by
// placeholder: {upload} and {other} exist once seedUploads() has run, and {taskfile}, {doc} and
// {deck} once seedRenderedFiles() has. A new placeholder needs a seeding step here before a row
// can use it.
class FileAreaTest : public RoutesTest, public ::testing::WithParamInterface<RouteCase> {
protected:
    // Overriding SetUp() hides the base version, and gtest calls just the override, so the base
    // call has to stay and stay first: the seeding builds on what it prepares.
    void SetUp() override {
        RoutesTest::SetUp();
        seedUploads();
        seedRenderedFiles();
    }
};

// One body serves the four tables below. A row gives name, method, path, request body, expected
// status and the JSON pointers the reply must hold; /sections/0/name, for instance, needs a
// non-empty sections array. Rows that expect an error or a file download leave the pointer list
// empty.
TEST_P(FileAreaTest, AnswersWithStatusAndMembers) {
    expectCase(GetParam());
}

// The refusals keep three kinds of failure apart: a body that is not JSON gives 400, valid JSON
// with a missing or blank value gives 422, and an id or operation the server does not know gives
// 404. No name generator is passed, so gtest numbers the cases by position, and inserting a row
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Reader, FileAreaTest,
    ::testing::Values(
        RouteCase{"text",
                  "POST",
                  "/api/v1/reader/text",
                  R"({"file_id": "{upload}"})",
                  200,
                  {"/file_id", "/filename", "/preview_text", "/text", "/char_count", "/sections/0/name",
                   "/sections/0/text", "/sections/0/char_count", "/note"}},
        RouteCase{"textUnknownFile", "POST", "/api/v1/reader/text", R"({"file_id": "file-999"})", 404, {}},
        RouteCase{"textWithoutId", "POST", "/api/v1/reader/text", "{}", 422, {}},
        RouteCase{"textNotJson", "POST", "/api/v1/reader/text", "{nope", 400, {}},
        RouteCase{"summarise",
                  "POST",
                  "/api/v1/reader/summarise",
                  R"({"file_id": "{upload}"})",
                  200,
                  {"/id", "/file_id", "/filename", "/preview_text", "/source_preserved"}},
        RouteCase{"ask",
                  "POST",
                  "/api/v1/reader/ask",
                  R"({"file_id": "{upload}", "question": "How many students?"})",
                  200,
                  {"/preview_text"}},
        RouteCase{
            "askWithoutQuestion", "POST", "/api/v1/reader/ask", R"({"file_id": "{upload}", "question": ""})", 422, {}},
        RouteCase{"extract", "POST", "/api/v1/reader/extract", R"({"file_id": "{upload}"})", 200, {"/preview_text"}},
        RouteCase{"review", "POST", "/api/v1/reader/review", R"({"file_id": "{upload}"})", 200, {"/preview_text"}},
        RouteCase{"compare",
                  "POST",
                  "/api/v1/reader/compare",
                  R"({"left_id": "{upload}", "right_id": "{other}"})",
                  200,
                  {"/id", "/filename", "/preview_text"}},
        RouteCase{"compareWithoutOtherVersion",
                  "POST",
                  "/api/v1/reader/compare",
                  R"({"left_id": "{upload}", "right_id": ""})",
                  422,
                  {}},
        RouteCase{"unknownOperation", "POST", "/api/v1/reader/translate", R"({"file_id": "{upload}"})", 404, {}},
        RouteCase{"tasksExtract",
                  "POST",
                  "/api/v1/tasks/extract",
                  R"({"text": "Ana will send the draft by Friday. Nice weather."})",
                  200,
                  {"/preview_text", "/tasks/0/text", "/tasks/0/owner", "/tasks/0/due"}},
        RouteCase{"tasksExtractBlank", "POST", "/api/v1/tasks/extract", R"({"text": "  "})", 422, {}},
        RouteCase{"tasksExportChecklist",
                  "POST",
                  "/api/v1/tasks/export",
                  R"({"text": "Send it.", "kind": "checklist"})",
                  200,
                  {"/id", "/file_id", "/filename", "/format", "/size", "/preview_text"}},
        RouteCase{"tasksExportReminder",
                  "POST",
                  "/api/v1/tasks/export",
                  R"({"text": "Send it.", "kind": "reminder"})",
                  200,
                  {"/id", "/filename"}},
        RouteCase{"tasksExportUnknownKind",
                  "POST",
                  "/api/v1/tasks/export",
                  R"({"text": "Send it.", "kind": "fax"})",
                  422,
                  {}}));

// Uploads and task exports share this download route, but a rendered document does not: its id is
// valid elsewhere and still gives 404 here. A POST to a known path gives 405 rather than 404,
// which shows that the path was matched and the method refused.
INSTANTIATE_TEST_SUITE_P(
    Files, FileAreaTest,
    ::testing::Values(RouteCase{"upload", "GET", "/api/v1/files/{upload}", "", 200, {}},
                      RouteCase{"producedFile", "GET", "/api/v1/files/{taskfile}", "", 200, {}},
                      RouteCase{"documentIsNotAFile", "GET", "/api/v1/files/{doc}", "", 404, {}},
                      RouteCase{"unknown", "GET", "/api/v1/files/file-999", "", 404, {}},
                      RouteCase{"uploadIsNotPostedHere", "POST", "/api/v1/files/{upload}", "{}", 405, {}}));

// The bodies are raw strings, so the \n in the agenda instruction reaches the server as a JSON
// escape and becomes a line break there. A draft without a title still has to answer with
// /content/title. Each refused row has one bad value, such as "rtf" or an empty text, so the 422
// can be traced to it. The last row asks for a deck through the document route and must get 404.
INSTANTIATE_TEST_SUITE_P(
    Documents, FileAreaTest,
    ::testing::Values(
        RouteCase{"draft",
                  "POST",
                  "/api/v1/documents/draft",
                  R"({"document_type": "letter", "instruction": "Thank the committee.", "notes": "", "references": "",
                      "title": "Thanks", "use_llm": true})",
                  200,
                  {"/content/title", "/content/questions", "/content/placeholders", "/preview_text", "/note"}},
        RouteCase{"draftWithoutTitle",
                  "POST",
                  "/api/v1/documents/draft",
                  R"({"document_type": "agenda", "instruction": "Budget\nHiring", "notes": "", "references": "",
                      "use_llm": true})",
                  200,
                  {"/content/title", "/preview_text"}},
        RouteCase{"draftUnknownType",
                  "POST",
                  "/api/v1/documents/draft",
                  R"({"document_type": "poem", "instruction": "x", "use_llm": true})",
                  422,
                  {}},
        RouteCase{"draftBlankBrief",
                  "POST",
                  "/api/v1/documents/draft",
                  R"({"document_type": "memo", "instruction": " ", "use_llm": true})",
                  422,
                  {}},
        RouteCase{"renderDocx",
                  "POST",
                  "/api/v1/documents/render",
                  R"({"document_type": "report", "title": "T", "preview_text": "Body", "format": "docx"})",
                  200,
                  {"/id", "/filename", "/size", "/format"}},
        RouteCase{"renderUnknownFormat",
                  "POST",
                  "/api/v1/documents/render",
                  R"({"document_type": "report", "title": "T", "preview_text": "Body", "format": "rtf"})",
                  422,
                  {}},
        RouteCase{"renderEmptyText",
                  "POST",
                  "/api/v1/documents/render",
                  R"({"document_type": "report", "title": "T", "preview_text": "", "format": "pdf"})",
                  422,
                  {}},
        RouteCase{"file", "GET", "/api/v1/documents/{doc}/file", "", 200, {}},
        RouteCase{"presentationIsNotADocument", "GET", "/api/v1/documents/{deck}/file", "", 404, {}}));

// The two refused drafts fail for different reasons: the first has an empty text, the second has a
// text but the depth "epic". Keeping one fault per row matters, because both answer 422 and the
// status alone would not tell which check replied. The render row sends a theme that is accepted,
// so "neon" in the next row is what causes its refusal.
INSTANTIATE_TEST_SUITE_P(
    Presentations, FileAreaTest,
    ::testing::Values(
        RouteCase{"draft",
                  "POST",
                  "/api/v1/presentations/draft",
                  R"({"text": "Sleep matters. Students sleep little.\n\nTrackers help.", "depth": "speaker_notes",
                      "instructions": "Keep it short", "use_llm": true})",
                  200,
                  {"/title", "/outline_text", "/slide_count", "/note"}},
        RouteCase{"draftEmptyText",
                  "POST",
                  "/api/v1/presentations/draft",
                  R"({"text": "", "depth": "titles", "use_llm": true})",
                  422,
                  {}},
        RouteCase{"draftUnknownDepth",
                  "POST",
                  "/api/v1/presentations/draft",
                  R"({"text": "x", "depth": "epic", "use_llm": true})",
                  422,
                  {}},
        RouteCase{"render",
                  "POST",
                  "/api/v1/presentations/render",
                  R"({"title": "Deck", "outline_text": "## A\n- b", "theme": "midnight"})",
                  200,
                  {"/id", "/slide_count", "/filename", "/size", "/theme"}},
        RouteCase{"renderUnknownLook",
                  "POST",
                  "/api/v1/presentations/render",
                  R"({"title": "Deck", "outline_text": "## A", "theme": "neon"})",
                  422,
                  {}},
        RouteCase{"file", "GET", "/api/v1/presentations/{deck}/file", "", 200, {}}));

// A style outside the known ones is tried with email_tone, while the other runs send "formal". In
// exportNothing the text is "t" but the content is one space, so the 422 shows that the content is
// what gets exported, that blank counts as empty and that the text does not stand in for it.
INSTANTIATE_TEST_SUITE_P(
    Assistants, FileAreaTest,
    ::testing::Values(
        RouteCase{"emailTool",
                  "POST",
                  "/api/v1/assistants/run",
                  R"({"tool": "email_reply", "text": "Can you come on Monday?", "style": "formal", "notes": "Yes"})",
                  200,
                  {"/tool", "/preview_text", "/missing", "/sends_email", "/changes_calendar", "/used_llm"}},
        RouteCase{"meetingTool",
                  "POST",
                  "/api/v1/assistants/run",
                  R"({"tool": "meeting_actions", "text": "Ben will book the room.", "style": "formal", "notes": ""})",
                  200,
                  {"/preview_text", "/missing"}},
        RouteCase{"unknownTool",
                  "POST",
                  "/api/v1/assistants/run",
                  R"({"tool": "email_spam", "text": "x", "style": "formal", "notes": ""})",
                  422,
                  {}},
        RouteCase{"toneWithUnknownStyle",
                  "POST",
                  "/api/v1/assistants/run",
                  R"({"tool": "email_tone", "text": "x", "style": "angry", "notes": ""})",
                  422,
                  {}},
        RouteCase{
            "exportCsv",
            "POST",
            "/api/v1/assistants/export",
            R"({"tool": "meeting_actions", "text": "t", "format": "csv", "content": "| A | B |\n|---|---|\n| 1 | 2 |"})",
            200,
            {"/id", "/filename", "/size", "/format"}},
        RouteCase{"exportUnknownFormat",
                  "POST",
                  "/api/v1/assistants/export",
                  R"({"tool": "meeting_notes", "text": "t", "format": "odt", "content": "x"})",
                  422,
                  {}},
        RouteCase{"exportNothing",
                  "POST",
                  "/api/v1/assistants/export",
                  R"({"tool": "meeting_notes", "text": "t", "format": "pdf", "content": " "})",
                  422,
                  {}}));

// --- What the replies carry -------------------------------------------------------------------

class FileContentTest : public RoutesTest {};

// Follows one upload through import and download. The name holds quotes and a line break and the
// body holds bytes that look like multipart syntax, so a parser that splits in the wrong place, or
// a header written without escaping, changes something that is compared here.
TEST_F(FileContentTest, AnUploadDownloadsByteForByteWithItsTypeAndASafeDisposition) {
    // The explicit length is needed because the literal contains a zero byte: without it
    // QByteArray would stop after the first 10 bytes. The 33 bytes also include a line break
    // followed by two dashes, which is how a multipart delimiter starts, and a final 0xFF that is
    // not valid UTF-8. Change the literal and the count must change too.
    const QByteArray bytes("%PDF-1.7\r\n\x00\x01\r\n--not-a-boundary\r\n\xff", 33);
    // The name is escaped the two ways form writers do it: quotes as backslash-quote and the line
    // break as %0D%0A. The extra backslashes in the source are C++ escaping, so the header itself
    // carries one backslash before each inner quote.
    const HttpResult imported =
        postForm("/api/v1/reader/import",
                 {{"form-data; name=\"file\"; filename=\"Q \\\"final\\\"%0D%0ASet-Cookie: a=b.pdf\"", bytes, {}}});
    // An ASSERT, because the lines below read the id and name out of this reply and would only add
    // confusing failures if the import had been refused.
    ASSERT_EQ(imported.status, 200) << imported.body.toStdString();
    const Json info = imported.json();
    // The stored name is the decoded one, with real quotes and a real CR LF. Nothing is replaced
    // at import, so the download has to deal with these characters when it writes the name into a
    // header.
    EXPECT_EQ(info["filename"], "Q \"final\"\r\nSet-Cookie: a=b.pdf");
    EXPECT_EQ(info["size"], bytes.size());
    EXPECT_EQ(info["format"], "pdf");

    const HttpResult download = get(QStringLiteral("/api/v1/files/") + fromStd(info["id"].get<std::string>()));
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, bytes);
    EXPECT_EQ(download.header("Content-Type"), "application/pdf");
    // An empty value means the header is absent. Had the CR LF in the name been written out raw,
    // the rest of the name would have started a new line and arrived as a Set-Cookie header of its
    // own.
    EXPECT_EQ(download.header("Set-Cookie"), "");
    const QByteArray disposition = download.header("Content-Disposition");
    // The plain name replaces each quote, the CR and the LF with one underscore. That gives one
    // underscore before "final" and three after it: the closing quote, CR and LF. The colon and
    // the equals sign stay as they are.
    EXPECT_TRUE(disposition.startsWith("attachment; filename=\"Q _final___Set-Cookie: a=b.pdf\""))
        << disposition.toStdString();
    // The extended parameter carries the exact name, percent-encoded as UTF-8: space as %20, quote
    // as %22, CR LF as %0D%0A, colon as %3A and equals as %3D. A client that reads it gets the
    // original name back, while others fall back to the underscored one.
    EXPECT_TRUE(disposition.contains("filename*=UTF-8''Q%20%22final%22%0D%0ASet-Cookie%3A%20a%3Db.pdf"))
        << disposition.toStdString();
}

// The client builds its uploads with Qt's multipart writer; its quoted boundary and layout must parse.
TEST_F(FileContentTest, AFormWrittenByQtsMultipartWriterParses) {
    // Eight bytes of PNG signature, then a zero byte, a CR LF and two dashes: 13 in all. The count
    // is passed because of the zero byte, and it has to agree with the "13 bytes" expected in the
    // preview text below.
    const QByteArray bytes("\x89PNG\r\n\x1a\n\x00\r\n--", 13);
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart title;
    title.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"title\""));
    title.setBody("Pack");
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"files\"; filename=\"chart.png\""));
    // This makes the part carry a Content-Length line of its own, next to its Content-Disposition,
    // so the parser must accept part headers beyond the one it needs.
    file.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
    file.setBody(bytes);
    form->append(title);
    form->append(file);
    // No Content-Type is set on the request: when a QHttpMultiPart is posted, Qt fills it in with
    // the boundary it generated. Setting one by hand here would have to repeat that boundary.
    QNetworkRequest request(url(QStringLiteral("/api/v1/documents/combine")));
    request.setRawHeader("Accept", "application/json");
    QNetworkReply* reply = nam.post(request, form);
    // The network manager does not take ownership of the form, and the form must outlive the
    // sending. As a child of the reply it lives as long as the reply and is deleted with it.
    form->setParent(reply);
    // post() returns at once, so the test waits for the reply to finish; reading earlier could
    // give a partial body or no status.
    ASSERT_TRUE(quillon::test::waitUntil([&] { return reply->isFinished(); }, kRequestLimit));
    // readAll() drains the reply, so the bytes are kept in a variable and used for both the
    // failure message and the parsing.
    const QByteArray body = reply->readAll();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << body.toStdString();
    // The last argument turns parse exceptions off: a body that is not JSON gives a discarded
    // value instead of a throw.
    const Json draft = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    EXPECT_EQ(draft["content"]["title"], "Pack");
    EXPECT_EQ(draft["content"]["sources"], Json::array({"chart.png"}));
    // The binary part arrived whole: its size is what the combined text reports.
    EXPECT_NE(draft["preview_text"].get<std::string>().find("chart.png holds 13 bytes"), std::string::npos)
        << draft.dump();
    reply->deleteLater();
}

// Each entry gets one thing wrong: a field without a filename, a file under another field name, a
// file with no content, and a text file sent to the spreadsheet import. These forms are well
// formed, so the answer is 422; the cut-off form at the end is not, and gets 400.
TEST_F(FileContentTest, ImportsRefuseFormsWithoutAUsableFilePart) {
    struct Case {
        const char* name;
        std::vector<FormPart> parts;
        int status;
    };
    const std::vector<Case> cases = {
        {"fieldInsteadOfFile", {{"form-data; name=\"file\"", "text", {}}}, 422},
        {"otherName", {{"form-data; name=\"upload\"; filename=\"a.txt\"", "text", {}}}, 422},
        {"emptyFile", {{"form-data; name=\"file\"; filename=\"a.txt\"", "", {}}}, 422},
        {"sheetsTakeSpreadsheetsOnly", {{"form-data; name=\"file\"; filename=\"a.txt\"", "text", {}}}, 422},
    };
    for (const Case& c : cases) {
        // The route is chosen by the case's name, so renaming that case without changing this
        // string would send it to the reader, where a text file is a valid upload, and its 422
        // would no longer come.
        const std::string kind = std::string(c.name) == "sheetsTakeSpreadsheetsOnly" ? "sheets" : "reader";
        const HttpResult result = postForm("/api/v1/" + kind + "/import", c.parts);
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.body.toStdString();
        EXPECT_TRUE(result.json().contains("error")) << c.name;
    }
    // This body is written by hand because it must be broken: it opens the boundary "b" and a file
    // part, then stops after "half" without the closing delimiter. The file part looks usable up
    // to there, so a parser that ignores the missing end would import a cut-off file.
    FetchOptions truncated;
    truncated.method = "POST";
    truncated.headers = {{"Content-Type", "multipart/form-data; boundary=b"}};
    truncated.body = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n\r\nhalf";
    const HttpResult refused = fetch(nam, url(QStringLiteral("/api/v1/reader/import")), truncated);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.json()["error"]["code"], "invalid_multipart");
}

TEST_F(FileContentTest, ReaderTextIsTheFileTextWithItsSections) {
    seedUploads();
    const Json reply = call("POST", "/api/v1/reader/text", R"({"file_id": "{upload}"})").json();
    EXPECT_EQ(reply["text"], kPaperText);
    // size() counts bytes. The comparison holds for plain ASCII text; a sample with accented
    // letters could make a count of characters differ from it.
    EXPECT_EQ(reply["char_count"], std::string(kPaperText).size());
    // This must stop the test on failure, because the lines below index up to [2], and indexing a
    // const JSON array past its end is not checked by the library.
    ASSERT_EQ(reply["sections"].size(), 3u) << reply.dump();
    EXPECT_EQ(reply["sections"][0]["name"], "Abstract");
    EXPECT_EQ(reply["sections"][0]["text"], "We study sleep. The sample held 40 students.");
    EXPECT_EQ(reply["sections"][1]["name"], "Methods");
    EXPECT_EQ(reply["sections"][2]["name"], "Results");
    // The count is compared with the section's own text rather than a fixed number, so the two
    // must agree with each other whatever the sample says.
    EXPECT_EQ(reply["sections"][2]["char_count"], reply["sections"][2]["text"].get<std::string>().size());

    const std::string asked =
        call("POST", "/api/v1/reader/ask", R"({"file_id": "{upload}", "question": "How many students?"})")
            .json()["preview_text"];
    // The answer has to quote the sentence that holds the figure, the same one that stands in the
    // Abstract section checked above.
    EXPECT_NE(asked.find("The sample held 40 students."), std::string::npos) << asked;
    const std::string compared =
        call("POST", "/api/v1/reader/compare", R"({"left_id": "{upload}", "right_id": "{other}"})")
            .json()["preview_text"];
    EXPECT_NE(compared.find("- A new closing line."), std::string::npos) << compared;
}

TEST_F(FileContentTest, ProducedFilesDownloadAsRealTextOrWithTheirFormatsSignature) {
    seedRenderedFiles();
    const HttpResult csv = get(QStringLiteral("/api/v1/files/") + fromStd(ids["taskfile"]));
    EXPECT_EQ(csv.header("Content-Type"), "text/csv; charset=utf-8");
    // The whole file is compared: a heading row, one row with the owner and due day taken from the
    // sentence, and CR LF after each row including the last. The cells hold no comma or quote, so
    // none is quoted.
    EXPECT_EQ(csv.body, "Task,Owner,Due\r\nAna will send the report by Friday.,Ana,Friday\r\n");
    EXPECT_TRUE(csv.header("Content-Disposition").contains("filename=\"tasks-register.csv\""));

    const HttpResult pdf = get(QStringLiteral("/api/v1/documents/") + fromStd(ids["doc"]) + QStringLiteral("/file"));
    EXPECT_EQ(pdf.header("Content-Type"), "application/pdf");
    EXPECT_TRUE(pdf.body.startsWith("%PDF-"));
    // A real PDF: the heading and the line are drawn as text, without their mark-up.
    EXPECT_TRUE(pdf.body.contains("(Plan) Tj"));
    // Tj is the PDF operator that draws a string. Searching the raw bytes for it works only while
    // the page content is written uncompressed, so turning on compression in the writer would fail
    // these checks though the page looked the same.
    EXPECT_TRUE(pdf.body.contains("(Text) Tj"));
    EXPECT_TRUE(pdf.header("Content-Disposition").contains("filename=\"Q1- Plan-Budget.pdf\""));

    const HttpResult deck =
        get(QStringLiteral("/api/v1/presentations/") + fromStd(ids["deck"]) + QStringLiteral("/file"));
    EXPECT_EQ(deck.header("Content-Type"), "application/vnd.openxmlformats-officedocument.presentationml.presentation");
    // A pptx file is a ZIP archive, and these four bytes open its first entry. The check shows the
    // container, not that the slides inside are right.
    EXPECT_TRUE(deck.body.startsWith("PK\x03\x04"));

    // The content mixes a heading with a table, and one cell contains a comma. The \n sequences
    // are JSON escapes inside a raw string, while the real line break in the source falls between
    // two members, where JSON allows it.
    const Json exported = call("POST", "/api/v1/assistants/export",
                               R"({"tool": "meeting_actions", "text": "t", "format": "csv",
                                   "content": "## Register\n\n| Action | Owner |\n|---|---|\n| Book, the room | Ben |"})")
                              .json();
    // An assistant export is fetched through the documents route with the id from the reply,
    // unlike a task export, which comes from the files route.
    const HttpResult table = get(QStringLiteral("/api/v1/documents/") + fromStd(exported["id"].get<std::string>()) +
                                 QStringLiteral("/file"));
    // Only the table is left: the heading and the dashed separator row are gone, and the cell with
    // the comma is quoted so that it still reads as one column.
    EXPECT_EQ(table.body, "Action,Owner\r\n\"Book, the room\",Ben\r\n");
}

// Seven sentences in groups of three make slides of 3, 3 and 1, so the draft reports 3. Rendering
// its outline adds the title slide and reports 4. Anyone who compares the two counts has to allow
// for that one.
TEST_F(FileContentTest, ARenderedDeckCountsATitleSlideBeforeTheDraftsSlides) {
    const Json draft =
        call("POST", "/api/v1/presentations/draft",
             R"({"text": "One. Two. Three. Four. Five. Six. Seven.", "title": "Week", "depth": "talking_points",
                                "use_llm": true})")
            .json();
    EXPECT_EQ(draft["title"], "Week");
    EXPECT_EQ(draft["slide_count"], 3);  // sentences in threes
    // The request is built as a JSON value instead of a string because the outline comes from the
    // previous reply and may hold line breaks or quotes, which the library escapes.
    Json render;
    render["title"] = "Week";
    render["outline_text"] = draft["outline_text"];
    render["theme"] = "ocean";
    EXPECT_EQ(callJson("POST", "/api/v1/presentations/render", render).json()["slide_count"], 4);
}

TEST_F(FileContentTest, CombiningKeepsTheFilesInOrderUnderTheirNames) {
    // b.txt is sent before a.csv so that sorting by name would show up as a wrong order. Its part
    // is declared as application/octet-stream, yet its text is still expected in the result.
    const HttpResult combined =
        postForm("/api/v1/documents/combine",
                 {{"form-data; name=\"instruction\"", "Board pack", {}},
                  {"form-data; name=\"files\"; filename=\"b.txt\"", "Second file first", "application/octet-stream"},
                  {"form-data; name=\"files\"; filename=\"a.csv\"", "x,y\r\n1,2", {}}},
                 kInstallA);
    ASSERT_EQ(combined.status, 200) << combined.body.toStdString();
    const Json draft = combined.json();
    EXPECT_EQ(draft["content"]["title"], "Combined document");
    // The instruction becomes the purpose line, and each file follows under a heading with its
    // name. The CR LF inside the CSV text is kept, while the breaks added between the blocks are
    // plain line feeds.
    EXPECT_EQ(draft["preview_text"],
              "*Purpose: Board pack*\n\n## b.txt\n\nSecond file first\n\n## a.csv\n\nx,y\r\n1,2");
    EXPECT_EQ(draft["content"]["sources"], Json::array({"b.txt", "a.csv"}));

    const Json titled =
        postForm("/api/v1/documents/combine", {{"form-data; name=\"title\"", "Pack", {}},
                                               {"form-data; name=\"files\"; filename=\"a.txt\"", "A", {}}})
            .json();
    EXPECT_EQ(titled["content"]["title"], "Pack");
    // A title alone is not enough: without a file part there is nothing to combine, and the answer
    // is 422.
    EXPECT_EQ(postForm("/api/v1/documents/combine", {{"form-data; name=\"title\"", "Pack", {}}}).status, 422);
}

TEST_F(FileContentTest, AFileMadeForOneInstallIsHiddenFromAnotherButNotFromKeylessDownloads) {
    seedUploads();
    const std::string exported =
        call("POST", "/api/v1/tasks/export", R"({"text": "Send it.", "kind": "reminder"})", kInstallA).json()["id"];
    // The id is spliced in between two raw strings, the first ending with the opening quote and
    // the second starting with the closing one. This works for plain ids but does no JSON
    // escaping.
    const std::string body = R"({"file_id": ")" + exported + R"("})";
    EXPECT_EQ(call("POST", "/api/v1/reader/text", body, kInstallA).status, 200);
    // The other install gets the same 404 as for an id that does not exist, so the reply does not
    // reveal that the file is there.
    EXPECT_EQ(call("POST", "/api/v1/reader/text", body, kInstallB).status, 404);
    // This request passes no install key and still gets the file made under install A. The
    // restriction above applies when a different key is presented, not when none is.
    EXPECT_EQ(get(QStringLiteral("/api/v1/files/") + fromStd(exported)).status, 200);
    // Uploads come without a key, so every install reads them.
    EXPECT_EQ(call("POST", "/api/v1/reader/text", R"({"file_id": "{upload}"})", kInstallB).status, 200);
}

}  // namespace
}  // namespace quillon::backend::test
