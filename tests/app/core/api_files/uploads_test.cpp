// The multipart uploads as the backend receives them: part names, file names that try to break
// out of their header, field order, file content read from disk, and how they fail.
#include "tests/app/core/api/api_client_fixture.h"

#include "app/core/api/api_exception.h"
#include "tools/backend/multipart_parser.h"

#include <QFile>

namespace quillon::test {
namespace {

using namespace std::chrono_literals;
using backend::MultipartParser;

Json storedUpload() { return parseJson(R"({"id":"up-1","filename":"x"})"); }
Json draft() { return parseJson(R"({"title":"Combined"})"); }

// A test scripts the server's answer first, settles one upload call, and then reads the logged
// request back as multipart parts. The script has to be in place before the call, and the request
// can be read only after it.
class UploadTest : public ApiClientTest {
protected:
    // Shorter still than the fixture's: the upload limits are the longest of the client, and
    // the tests that pass one wait it out.
    void SetUp() override {
        // The base set-up goes first so that the scale set after it is the one that holds during
        // the test.
        ApiClientTest::SetUp();
        setTimeLimitScale(0.01);
    }

    std::vector<MultipartParser::Part> sentParts() { return MultipartParser::parse(lastRequest().request); }
};

TEST_F(UploadTest, ImportSendsOneFilePartFromDiskWithAcceptOnly) {
    server->script(ScriptRule::on("POST", "/api/v1/reader/import").answer(Response::json(storedUpload())));
    // The length is explicit because the content holds a null byte: 8 + 2 + 8 + 1 + 6 = 25. Built
    // from the bare literal, the array would end after 18 bytes and the test would no longer cover
    // binary content.
    const QByteArray content("line one\r\nline two\0binary", 25);
    const QString path = writeFile("notes.txt", content);
    const StoredUpload got = settle(client->importAnalysis(UploadSource::fromFile(path), "notes.txt", "reader"));
    EXPECT_EQ(got.id(), "up-1");

    const auto parts = sentParts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].name, "file");
    EXPECT_EQ(parts[0].filename, QString("notes.txt"));
    EXPECT_EQ(parts[0].body, content);
    const auto headers = applicationHeaders(lastRequest());
    // The exact count matters: an import carries no install key or version header, unlike the
    // combined upload further down.
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].first, "Accept");
    EXPECT_EQ(headers[0].second, "application/json");
    EXPECT_EQ(headers[1].first, "Content-Type");
    // The boundary differs between requests, so only the start of the value is compared; rfind
    // with position 0 matches at the very beginning or not at all.
    EXPECT_EQ(headers[1].second.rfind("multipart/form-data; boundary=", 0), 0u);
}

// One file name as the caller gives it and as the raw request body must show it.
struct NameCase {
    const char* name;
    std::string filename;
    const char* onTheWire;  // as the Content-Disposition carries it
};

class UploadFileName : public UploadTest, public ::testing::WithParamInterface<NameCase> {};

// A quote or a line break in a file name must neither end the parameter nor start a header.
TEST_P(UploadFileName, TravelsEscapedAndArrivesWhole) {
    server->script(ScriptRule::on("POST", "/api/v1/sheets/import").answer(Response::json(storedUpload())));
    settle(client->importAnalysis(UploadSource::fromBytes("a,b\n1,2\n"), GetParam().filename, "sheets"));
    const auto parts = sentParts();
    ASSERT_EQ(parts.size(), 1u);
    // The parser undoes the percent escapes, so the name has to come back exactly as it was given,
    // line breaks included.
    EXPECT_EQ(parts[0].filename, QString::fromStdString(GetParam().filename));
    // An unescaped line break in the "Newline" case would turn "X-Forged: yes.csv" into a third
    // header of the part.
    EXPECT_EQ(parts[0].headers.entries().size(), 2u);  // Content-Disposition and Content-Type only
    // The raw body is searched because the parsed name no longer shows how it was escaped. The
    // closing quote and line end belong to the pattern, so nothing may follow the file name on its
    // header line.
    EXPECT_TRUE(lastRequest().request.body.contains(
        QByteArray("filename=\"") + GetParam().onTheWire + "\"\r\n"));
}

// Quote, carriage return and line feed become %22, %0D and %0A, while other characters, such as
// the umlaut, go out as plain UTF-8. Unescaped, the double line break of the fourth case would end
// the part's headers and make "body.csv" its content.
INSTANTIATE_TEST_SUITE_P(
    Names, UploadFileName,
    ::testing::Values(NameCase{"Plain", "sheet.csv", "sheet.csv"},
                      NameCase{"Quotes", "my \"best\" sheet.csv", "my %22best%22 sheet.csv"},
                      NameCase{"Newline", "a\nX-Forged: yes.csv", "a%0AX-Forged: yes.csv"},
                      NameCase{"CarriageReturnAndNewline", "a\r\n\r\nbody.csv", "a%0D%0A%0D%0Abody.csv"},
                      NameCase{"Unicode", "Übersicht.csv", "Übersicht.csv"}),
    [](const auto& info) { return std::string(info.param.name); });

// One form to send and the parts expected from it, in order. There may be fewer names than files,
// and an empty instruction or title means that the field is left out, not sent empty.
struct CombineCase {
    const char* name;
    std::vector<std::string> filenames;
    int files;
    std::string instruction;
    std::string title;
    std::vector<std::pair<QString, QString>> parts;  // name, then file name ("" for a field)
};

class CombineParts : public UploadTest, public ::testing::WithParamInterface<CombineCase> {};

TEST_P(CombineParts, SendsFieldsFirstThenFilesInOrder) {
    const CombineCase& c = GetParam();
    server->script(ScriptRule::on("POST", "/api/v1/documents/combine").answer(Response::json(draft())));
    std::vector<UploadSource> files;
    for (int i = 0; i < c.files; ++i) {
        // Each file holds its own index as text, so a body shows which source it came from. The
        // names on disk (f0.txt, f1.txt) differ from the expected ones, so a name taken from the
        // path would be noticed.
        files.push_back(UploadSource::fromFile(writeFile(QString("f%1.txt").arg(i), QByteArray::number(i))));
    }
    settle(client->combineDocuments(c.filenames, files, c.instruction, c.title));

    const auto parts = sentParts();
    std::vector<std::pair<QString, QString>> got;
    int file = 0;
    for (const auto& part : parts) {
        got.emplace_back(part.name, part.filename.value_or(""));
        // Only file parts advance the counter, and EXPECT_EQ evaluates its arguments once, so the
        // n-th file part is compared with the n-th source.
        if (part.isFile()) EXPECT_EQ(part.body, QByteArray::number(file++));
        else EXPECT_EQ(part.text().toStdString(), part.name == "title" ? c.title : c.instruction);
    }
    // Comparing the whole list checks order, names and the absence of further parts in one step.
    EXPECT_EQ(got, c.parts);
}

// The number in a made-up name is the file's position counted from zero, not a count of the
// unnamed ones: with one name for three files, the second and third become source-1.txt and
// source-2.txt.
INSTANTIATE_TEST_SUITE_P(
    Forms, CombineParts,
    ::testing::Values(
        CombineCase{"BothFieldsThenNamedFiles", {"a.md", "b.md"}, 2, "Merge them", "Report",
                    {{"instruction", ""}, {"title", ""}, {"files", "a.md"}, {"files", "b.md"}}},
        CombineCase{"MissingNamesAreNumbered", {"only.txt"}, 3, "", "Report",
                    {{"title", ""}, {"files", "only.txt"}, {"files", "source-1.txt"},
                     {"files", "source-2.txt"}}},
        CombineCase{"NoFields", {}, 1, "", "", {{"files", "source-0.txt"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UploadTest, CombineSendsTheInstallKeyAndVersionButNoProduct) {
    server->script(ScriptRule::on("POST", "/api/v1/documents/combine").answer(Response::json(draft())));
    settle(client->combineDocuments({}, {UploadSource::fromBytes("x")}, "", ""));
    const auto headers = applicationHeaders(lastRequest());
    std::vector<std::string> names;
    for (const auto& [name, value] : headers) names.push_back(name);
    // The full list is compared, so an additional application header fails the test as much as a
    // lost one. The two value checks below rely on this order.
    EXPECT_EQ(names, (std::vector<std::string>{"Accept", "X-Vornik-Install", "X-Vornik-Version",
                                               "Content-Type"}));
    EXPECT_EQ(headers[1].second, installKey());
    EXPECT_EQ(headers[2].second, ApiClient::kClientVersion);
}

TEST_F(UploadTest, ALargeFileArrivesByteForByte) {
    // The head limit runs while the body goes out: give a loaded run the time to send 6 MiB.
    setTimeLimitScale(0.1);
    QByteArray content(6 * 1024 * 1024, '\0');
    // The values repeat every 251 bytes, which does not divide a power-of-two buffer size, so a
    // block that is lost, doubled or swapped on the way changes the content. The first values are
    // 0, 131 and 262 % 251 = 11.
    for (qsizetype i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 131) % 251);
    const QString path = writeFile("big.bin", content);
    server->script(ScriptRule::on("POST", "/api/v1/reader/import").answer(Response::json(storedUpload())));
    settle(client->importAnalysis(UploadSource::fromFile(path), "big.bin", "reader"));
    const auto parts = sentParts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].body.size(), content.size());
    // A plain comparison inside EXPECT_TRUE keeps a failure from printing both 6 MiB arrays.
    EXPECT_TRUE(parts[0].body == content);
    // Sent with its length declared up front, not in chunks.
    EXPECT_EQ(lastRequest().request.headers.value("Content-Length").toLongLong(),
              lastRequest().request.body.size());
    EXPECT_FALSE(lastRequest().request.headers.contains("Transfer-Encoding"));
}

TEST_F(UploadTest, AFileThatCannotBeReadFailsBeforeAnythingIsSent) {
    try {
        // The path is inside the temporary folder but no file was written there, so opening it
        // fails.
        settle(client->importAnalysis(UploadSource::fromFile(folder.filePath("missing.pdf")),
                                      "missing.pdf", "reader"));
        FAIL() << "no exception";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message(), "Could not read the file to upload (\"missing.pdf\").");
        EXPECT_FALSE(e.statusCode());
    }
    // An empty log shows that the file is read before the request starts; otherwise the server
    // would have seen a broken upload.
    EXPECT_TRUE(server->log().entries().empty());
}

// One way for an import to fail. A reply gives a complete answer, a delivery disturbs how it is
// sent, and backendDown stops the server; the status stays empty where no response head arrives.
struct FailureCase {
    const char* name;
    std::optional<Response> reply;
    std::optional<Delivery> delivery;
    bool backendDown;
    std::string message;  // "<unreachable>" for the unreachable-backend message
    std::optional<int> status;
};

class UploadFailure : public UploadTest, public ::testing::WithParamInterface<FailureCase> {};

// Every failure is an ApiException, so a view waiting on an upload always hears of it.
TEST_P(UploadFailure, IsAnApiException) {
    const FailureCase& c = GetParam();
    ScriptRule rule = ScriptRule::on("POST", "/api/v1/reader/import");
    if (c.reply) rule.answer(*c.reply);
    if (c.delivery) rule.deliver(*c.delivery);
    server->script(rule);
    // The address is taken while the server still runs, since the expected message names it.
    const std::string url = baseUrl();
    if (c.backendDown) server->stop();
    try {
        settle(client->importAnalysis(UploadSource::fromBytes("text"), "a.txt", "reader"));
        FAIL() << "no exception";
    } catch (const ApiException& e) {
        // The marker is replaced here because the cases are built before the test has a server and
        // an address.
        EXPECT_EQ(e.message(), c.message == "<unreachable>" ? unreachableBackendMessage(url) : c.message);
        EXPECT_EQ(e.statusCode(), c.status);
    }
}

// An empty error reply falls back to a text with the status, while an error body supplies its own
// message. A stopped server, a stalled head and a reset connection all read as an unreachable
// backend without a status.
INSTANTIATE_TEST_SUITE_P(
    Failures, UploadFailure,
    ::testing::Values(
        FailureCase{"TooLargeWithEmptyBody", Response::empty(413), {}, false, "Request failed (413)", 413},
        FailureCase{"ErrorBody", Response::error(422, "bad_file", "Not a document."), {}, false,
                    "Not a document.", 422},
        FailureCase{"Unreachable", {}, {}, true, "<unreachable>", {}},
        FailureCase{"NoHeadInTime", {}, Delivery().stallBeforeHead(), false, "<unreachable>", {}},
        FailureCase{"ResetBeforeHead", {}, Delivery().resetBeforeHead(), false, "<unreachable>", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The combined upload shares the import's failure path: nothing reaches its caller but an
// ApiException.
TEST_F(UploadTest, CombineFailuresAreApiExceptionsToo) {
    // The test waits out one stalled head, so the scale is lowered further: at 0.01 the same limit
    // would take 1.2 s.
    setTimeLimitScale(0.002);  // 240 ms to the head
    const std::string url = baseUrl();
    const std::vector<Delivery> faults = {Delivery().resetBeforeHead(), Delivery().stallBeforeHead()};
    // The loop runs one pass beyond the list: passes 0 and 1 use the two faults, and pass 2 stops
    // the server. Stopping comes last because the earlier passes need it running.
    for (std::size_t attempt = 0; attempt <= faults.size(); ++attempt) {
        server->reset();
        if (attempt < faults.size()) {
            server->script(ScriptRule::on("POST", "/api/v1/documents/combine").deliver(faults[attempt]));
        } else {
            server->stop();
        }
        try {
            settle(client->combineDocuments({"a.txt"}, {UploadSource("text")}, "Merge", ""));
            // ADD_FAILURE lets the remaining attempts run, where FAIL would leave the test at
            // once.
            ADD_FAILURE() << "no exception, attempt " << attempt;
        } catch (const ApiException& e) {
            EXPECT_EQ(e.message(), unreachableBackendMessage(url)) << attempt;
            EXPECT_FALSE(e.statusCode());
        }
    }
}

// The head limit does not cut the body: a reply body that comes after the head limit, within
// the whole limit, still arrives.
TEST_F(UploadTest, ASlowReplyBodyAfterAPromptHeadSucceeds) {
    // The delay is derived from the scaled limit, so the body is late by 300 ms whatever the
    // scale. A head timer still running after the head had arrived would end this call with an
    // exception.
    const auto limit = scaledLimit(ApiClient::kImportHeadTimeout);
    server->script(ScriptRule::on("POST", "/api/v1/reader/import")
                       .answer(Response::json(storedUpload()))
                       .deliver(Delivery().withBodyDelay(limit + 300ms)));
    const StoredUpload got =
        settle(client->importAnalysis(UploadSource::fromBytes("text"), "a.txt", "reader"));
    EXPECT_EQ(got.id(), "up-1");
}

}  // namespace
}  // namespace quillon::test
