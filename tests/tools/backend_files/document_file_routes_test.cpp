// The rendering routes give real files: the documents render (and so the formatted export), the
// office assistant's export and the meeting export, each read back by the real readers; and
// combining reads the text of a Word source.
#include "tests/support/document_reader.h"
#include "tests/tools/backend_routes/routes_fixture.h"
#include "tools/backend/files/docx_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillon::backend::test {
namespace {

using quillon::test::readDocumentFile;
using quillon::test::styledParagraphs;

// Asks the rendering routes for documents and checks the files they give by reading them back with
// real readers. A route replies with JSON holding an id; fetchAndRead() downloads the file under
// that id, saves it in the test's temporary folder and returns the reader's description as JSON.
// The render, assistant and meeting tests compare that description with the text they sent or
// seeded. The combine test goes the other way: it uploads a Word file among plain ones and looks
// for its text in the reply.
class DocumentFileRoutesTest : public RoutesTest {
protected:
    // Downloads the rendered file `reply` names and reads it back.
    Json fetchAndRead(const HttpResult& reply, const QString& name) {
        // EXPECT and not ASSERT, since gtest's fatal assertions can't be used in a function that
        // returns a value. After a failure the helper runs on, and the printed body tells why the
        // render was refused.
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        const std::string id = reply.json().value("id", std::string());
        const HttpResult file = call("GET", "/api/v1/documents/" + id + "/file");
        EXPECT_EQ(file.status, 200);
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.body);
        // Closing writes out what QFile still buffers; the reader opens the file by its path and
        // would otherwise find it cut short.
        out.close();
        return readDocumentFile(path);
    }

    // Removed with its contents when the fixture goes, so each test starts with an empty folder.
    QTemporaryDir folder;
};

TEST_F(DocumentFileRoutesTest, RenderGivesARealWordFileWithTypeAsSubject) {
    const Json docx = fetchAndRead(callJson("POST", "/api/v1/documents/render",
                                            {{"document_type", "memo"},
                                             {"title", "Lab move"},
                                             {"preview_text", "## When\n- Friday **9:00**\nBring boxes."},
                                             {"format", "docx"}}),
                                   QStringLiteral("memo.docx"));
    EXPECT_EQ(docx.value("title", ""), "Lab move");
    // The subject comes from the document type: "memo" was sent and "Memo" is stored.
    EXPECT_EQ(docx.value("subject", ""), "Memo");
    // The title makes the first paragraph, then each line of the preview text gets a style by its
    // marker: "## When" becomes Heading 2, "- Friday **9:00**" a List Bullet without its
    // asterisks, and the unmarked line Normal.
    EXPECT_EQ(styledParagraphs(docx), (std::vector<std::string>{"Title: Lab move", "Heading 2: When",
                                                                 "List Bullet: Friday 9:00", "Normal: Bring boxes."}));
}

TEST_F(DocumentFileRoutesTest, RenderGivesARealPdf) {
    const Json pdf = fetchAndRead(callJson("POST", "/api/v1/documents/render",
                                           {{"document_type", "report"},
                                            {"title", "Q1: Plan/Budget"},
                                            {"preview_text", "# Plan\nCosts rose (a little)."},
                                            {"format", "pdf"}}),
                                  QStringLiteral("report.pdf"));
    // The colon and slash would be awkward in a file name, but the title property must keep them.
    EXPECT_EQ(pdf["info"].value("Title", ""), "Q1: Plan/Budget");
    // Parentheses delimit strings inside a PDF, so they come back intact only if the writer
    // escapes them.
    EXPECT_NE(pdf.value("text", "").find("Costs rose (a little)."), std::string::npos);
    EXPECT_NE(pdf.value("check", "").find("No syntax or stream encoding errors"), std::string::npos);
}

TEST_F(DocumentFileRoutesTest, AssistantAndMeetingExportsAreRealFiles) {
    const Json assistant = fetchAndRead(callJson("POST", "/api/v1/assistants/export",
                                                 {{"tool", "meeting_notes"},
                                                  {"text", "notes"},
                                                  {"format", "pdf"},
                                                  {"content", "## Minutes\n- Hire two students"}}),
                                        QStringLiteral("assistant.pdf"));
    // The words come from "content", so the export has to render that field and not just the short
    // "text".
    EXPECT_NE(assistant.value("text", "").find("Hire two students"), std::string::npos);

    // The meeting has to exist before its export can be asked for.
    seedMeeting();
    const Json meeting = fetchAndRead(call("POST", fill("/api/v1/meetings/{meeting}/export"),
                                           R"({"kind": "transcript", "format": "docx"})"),
                                      QStringLiteral("meeting.docx"));
    EXPECT_EQ(meeting.value("title", ""), "Weekly sync");
    bool found = false;
    // Looks inside each paragraph instead of comparing whole ones, so a line may hold more than
    // the spoken sentence.
    for (const std::string& line : styledParagraphs(meeting)) {
        found = found || line.find("We agreed to hire two students.") != std::string::npos;
    }
    EXPECT_TRUE(found) << meeting.dump();
}

TEST_F(DocumentFileRoutesTest, CombineReadsWordSourcesBesideTextAndCsv) {
    const QByteArray word = docxBytes(QStringLiteral("Ethics"), QStringLiteral("Approval number 42."), {});
    // The three sources share the field name "files" and differ by file name. The Word file is
    // sent as application/octet-stream, so the route can't learn from the content type that it is
    // one.
    const HttpResult reply = postForm(
        "/api/v1/documents/combine",
        {{R"(form-data; name="title")", "Pack", {}},
         {R"(form-data; name="files"; filename="notes.txt")", "Plain notes.", "text/plain"},
         {R"(form-data; name="files"; filename="ethics.docx")", word, "application/octet-stream"},
         {R"(form-data; name="files"; filename="budget.csv")", "item,cost\nboxes,12\n", "text/csv"}},
        kInstallA);
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    const Json body = reply.json();
    // Sources are listed in upload order; the title field is not one of them.
    EXPECT_EQ(body["content"]["sources"], Json::array({"notes.txt", "ethics.docx", "budget.csv"}));
    const std::string text = body.value("preview_text", "");
    // Each source opens with its file name as a heading. The Word file's title and body follow as
    // two plain lines, without any markup.
    EXPECT_NE(text.find("## ethics.docx\n\nEthics\nApproval number 42."), std::string::npos) << text;
    EXPECT_LT(text.find("Plain notes."), text.find("Approval number 42."));
    EXPECT_LT(text.find("Approval number 42."), text.find("boxes,12"));
}

}  // namespace
}  // namespace quillon::backend::test
