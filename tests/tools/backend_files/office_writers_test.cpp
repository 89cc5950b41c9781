// The Word and PDF writers, read back by real readers (python-docx; pdfinfo, pdftotext and
// qpdf): styles by line kind, the title, escaping, WinAnsi replacement, wrapping and paging.
#include "tests/support/document_reader.h"
#include "tools/backend/files/docx_text.h"
#include "tools/backend/files/docx_writer.h"
#include "tools/backend/files/pdf_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillon::backend {
namespace {

using quillon::test::readDocumentFile;
using quillon::test::styledParagraphs;

// Runs the Word and PDF writers on small marked-up texts and reads the bytes back with real
// readers, so a file that only its own writer could open would fail. readBack() saves the bytes in
// a temporary folder and returns the reader's description as JSON, from which the tests take
// properties, styled paragraphs, tables or page text. The same sample text goes through both
// writers, which shows where they differ: Word keeps characters that the PDF page has to replace.
class OfficeWritersTest : public ::testing::Test {
protected:
    // The file is closed before it is read, since the reader opens it by path and must find all
    // bytes written. Failed expectations are recorded without leaving the function.
    Json readBack(const QByteArray& bytes, const QString& name) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        return readDocumentFile(path);
    }

    QTemporaryDir folder;
};

// One text with each kind of line: four heading levels, bullets, numbered items, bold, characters
// special to XML (& <) and to PDF strings (parentheses, backslash), and finally curly quotes, a
// dash and two Japanese characters.
const QString kText = QStringLiteral(
    "# Plan\n\nDear Ann & Bob <team>,\n\n## Costs\n- first **bold** point\n- second\n1. one\n2. two\n\n"
    "### Detail\n#### Deeper\nA line with (parens), a back\\slash and \u201Cquotes\u201D \u2014 \u65E5\u672C.");

TEST_F(OfficeWritersTest, WordFileHasTitleStylesAndEscapedText) {
    const Json docx = readBack(docxBytes(QStringLiteral("Q1: Plan & \u201CBudget\u201D"), kText, QStringLiteral("Letter")),
                               QStringLiteral("plan.docx"));
    EXPECT_EQ(docx.value("title", ""), "Q1: Plan & \u201CBudget\u201D");
    EXPECT_EQ(docx.value("subject", ""), "Letter");
    // Blank lines give no paragraph, and list markers turn into styles, so "1. one" is left as
    // "one". Headings stop at level 3: both "### Detail" and "#### Deeper" come out as Heading 3.
    EXPECT_EQ(styledParagraphs(docx), (std::vector<std::string>{
                                          "Title: Q1: Plan & \u201CBudget\u201D",
                                          "Heading 1: Plan",
                                          "Normal: Dear Ann & Bob <team>,",
                                          "Heading 2: Costs",
                                          "List Bullet: first bold point",
                                          "List Bullet: second",
                                          "List Number: one",
                                          "List Number: two",
                                          "Heading 3: Detail",
                                          "Heading 3: Deeper",
                                          "Normal: A line with (parens), a back\\slash and \u201Cquotes\u201D \u2014 \u65E5\u672C.",
                                      }));
}

// Pipe tables become Word tables: separator rows dropped, short rows padded to the widest, a
// blank line between two tables keeping them apart, and no pipe left in any paragraph.
TEST_F(OfficeWritersTest, WordFileWritesPipeTablesAsTables) {
    // The first table's widest row is "A, B, C", so its other rows are padded to three cells. The
    // last "|---|---|" has no row below it and is dropped all the same.
    const QString text = QStringLiteral(
        "## Budget\n| Item | Cost |\n|:---|---:|\n| Travel | **120** |\n| Room |\n| A | B | C |\nAfter the table.\n\n"
        "| One |\n\n| Two |\n|---|\n| 2 |\n|---|---|\n1. item");
    const Json docx = readBack(docxBytes(QStringLiteral("Costs"), text, {}), QStringLiteral("tables.docx"));
    EXPECT_EQ(docx.value("tables", Json::array()), Json::parse(R"([
        [["Item", "Cost", ""], ["Travel", "120", ""], ["Room", "", ""], ["A", "B", "C"]],
        [["One"]],
        [["Two"], ["2"]]
    ])")) << docx.dump();
    // The empty paragraphs keep the touching tables apart and close the document after one.
    EXPECT_EQ(styledParagraphs(docx), (std::vector<std::string>{"Title: Costs", "Heading 2: Budget",
                                                                 "Normal: After the table.", "Normal: ",
                                                                 "List Number: item"}));
}

TEST_F(OfficeWritersTest, WordFileDropsWhatXmlCannotCarryAndKeepsUnpairedMarkers) {
    // An empty title must give no Title paragraph. U+0007 is not allowed in XML 1.0 and would make
    // the document unreadable, so it is left out, while "**" without a partner is ordinary text
    // and stays.
    const Json docx = readBack(docxBytes(QString(), QStringLiteral("bell\u0007 here\nprice **5 stays"), QString()),
                               QStringLiteral("odd.docx"));
    EXPECT_EQ(styledParagraphs(docx), (std::vector<std::string>{"Normal: bell here", "Normal: price **5 stays"}));
}

TEST_F(OfficeWritersTest, WordTextOfAWrittenFileIsItsParagraphs) {
    const std::optional<QString> text = docxText(docxBytes(QStringLiteral("Notes"), QStringLiteral("- a\nb & c"), {}));
    ASSERT_TRUE(text.has_value());
    // Paragraphs are joined by line breaks, with the title first. The bullet's dash is missing
    // because it became a style, and "&" comes back unescaped.
    EXPECT_EQ(*text, QStringLiteral("Notes\na\nb & c"));
    // Starts with the signature of a zip archive but isn't one; the result is no value at all,
    // which differs from a document with empty text.
    EXPECT_FALSE(docxText(QByteArray("PK\x03\x04 not really")).has_value());
}

TEST_F(OfficeWritersTest, PdfPassesTheCheckAndCarriesTitleAndText) {
    const Json pdf = readBack(pdfBytes(QStringLiteral("Q1: Plan & \u201CBudget\u201D \u65E5"), kText), QStringLiteral("plan.pdf"));
    EXPECT_NE(pdf.value("check", "").find("No syntax or stream encoding errors"), std::string::npos) << pdf.dump();
    // The title property keeps the Japanese character, although the page text below shows it as
    // "?".
    EXPECT_EQ(pdf["info"].value("Title", ""), "Q1: Plan & \u201CBudget\u201D \u65E5");
    EXPECT_EQ(pdf["info"].value("PDF version", ""), "1.4");
    const std::string text = pdf.value("text", "");
    for (const char* expected : {"Q1: Plan & \u201CBudget\u201D ?", "Dear Ann & Bob <team>,", "\u2022", "first bold point",
                                 "1.", "2.", "A line with (parens), a back\\slash and \u201Cquotes\u201D \u2014 ??."}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    }
    EXPECT_EQ(text.find("**"), std::string::npos);
}

TEST_F(OfficeWritersTest, PdfWrapsLongLinesAndContinuesOnNewPages) {
    QStringList lines;
    for (int i = 1; i <= 120; ++i) lines.append(QStringLiteral("Paragraph %1 ends here.").arg(i));
    // 300 words with 299 spaces between them, 1499 characters on a single line.
    const QString longLine = QStringLiteral("word ").repeated(300).trimmed();
    const Json pdf = readBack(pdfBytes(QStringLiteral("Long"), lines.join(u'\n') + u'\n' + longLine), QStringLiteral("long.pdf"));
    EXPECT_NE(pdf.value("check", "").find("No syntax or stream encoding errors"), std::string::npos);
    // The 121 lines must run over at least two page breaks; the exact number of pages is left
    // open.
    EXPECT_GE(pdf.value("pages", 0), 3);
    const std::string text = pdf.value("text", "");
    EXPECT_NE(text.find("Paragraph 1 ends here."), std::string::npos);
    EXPECT_NE(text.find("Paragraph 120 ends here."), std::string::npos);
    // 300 words do not fit on one line: the long line is wrapped, never cut.
    std::size_t words = 0;
    // Steps on by the four letters of each match so that none is counted twice. Neither the title
    // nor the numbered paragraphs contain "word", so the count belongs to the long line alone.
    for (std::size_t at = text.find("word"); at != std::string::npos; at = text.find("word", at + 4)) ++words;
    EXPECT_EQ(words, 300u);
}

}  // namespace
}  // namespace quillon::backend
