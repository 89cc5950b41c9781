// The multipart/form-data parser: bodies as clients write them (and as they break them), to parts
// or to the refusal the upload routes answer with.
#include "tools/backend/multipart_parser.h"
#include "tools/backend/route_error.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace quillon::backend::test {
namespace {

// What one parsed part must look like. Its four members are compared one for one with those of
// MultipartParser::Part, in the order the parser returns the parts.
struct ExpectedPart {
    QString name;
    // nullopt means the part had no filename parameter; an empty string means it was sent as
    // filename="". The optional keeps a plain field apart from a file with an empty name.
    std::optional<QString> filename;
    // Empty when the part has no Content-Type header of its own: the parser is expected to leave
    // it so and not fill in a default.
    QByteArray contentType;
    // The line break in front of the next delimiter belongs to the delimiter, so it is not part of
    // these bytes.
    QByteArray body;
};

// One request for the parser: the Content-Type header with its body, and either the parts it
// yields or the status it is refused with.
struct BodyCase {
    const char* name;
    QByteArray contentType;
    QByteArray body;
    int status;  // 0: parsed
    // Left empty for refusals, where the test returns before looking at it.
    std::vector<ExpectedPart> parts;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BodyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BodyCase& c, std::ostream* out) {
    *out << c.name;
}

// With this boundary a part starts at "--XyZ" and the body closes with "--XyZ--".
const QByteArray kType = "multipart/form-data; boundary=XyZ";

class MultipartBodyTest : public ::testing::TestWithParam<BodyCase> {};

// A non-zero status takes the refusal path, where the RouteError has to carry that status. Zero
// takes the parsing path, where nothing may be thrown and every part is compared.
TEST_P(MultipartBodyTest, ParsesOrRefuses) {
    const BodyCase& c = GetParam();
    if (c.status != 0) {
        try {
            MultipartParser::parse(c.contentType, c.body);
            // FAIL records the failure and returns, so a body that parses by mistake never reaches
            // the catch.
            FAIL() << "parsed a body that should be refused";
        } catch (const RouteError& e) {
            EXPECT_EQ(e.status(), c.status) << e.what();
        }
        return;
    }
    // Declared outside the assertion, because the macro runs its statement in a scope of its own
    // and the parts are needed afterwards.
    std::vector<MultipartParser::Part> parts;
    ASSERT_NO_THROW(parts = MultipartParser::parse(c.contentType, c.body));
    // Has to be fatal: the loop indexes both vectors with the same i, so unequal sizes would read
    // past the shorter one.
    ASSERT_EQ(parts.size(), c.parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].name, c.parts[i].name) << i;
        EXPECT_EQ(parts[i].filename, c.parts[i].filename) << i;
        EXPECT_EQ(parts[i].contentType, c.parts[i].contentType) << i;
        EXPECT_EQ(parts[i].body, c.parts[i].body) << i;
    }
}

// A content type other than multipart/form-data gives 415, every other refusal here 400. The
// binary case passes explicit lengths because its content starts with a NUL, where a plain literal
// would end: 7 bytes of delimiter line, 65 of head with its blank line and 24 of content make 96.
// Its "--XyZoops" and "--XyZ \r" stay content, since a boundary followed by other text is no
// delimiter. A new case must recount such lengths by hand.
INSTANTIATE_TEST_SUITE_P(
    Bodies, MultipartBodyTest,
    ::testing::Values(
        BodyCase{"twoFieldsAndAFile",
                 kType,
                 "--XyZ\r\nContent-Disposition: form-data; name=\"instruction\"\r\n\r\nKeep it short\r\n"
                 "--XyZ\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nPack\r\n"
                 "--XyZ\r\nContent-Disposition: form-data; name=\"files\"; filename=\"a.txt\"\r\n"
                 "Content-Type: text/plain\r\n\r\nfirst file\r\n--XyZ--\r\n",
                 0,
                 {{"instruction", std::nullopt, {}, "Keep it short"},
                  {"title", std::nullopt, {}, "Pack"},
                  {"files", QStringLiteral("a.txt"), "text/plain", "first file"}}},
        BodyCase{"quotedBoundaryAndPreamble",
                 "Multipart/Form-Data; charset=utf-8; boundary=\"b:1 2\"",
                 "ignored preamble\r\n--b:1 2\r\nContent-Disposition: form-data; name=\"file\"; "
                 "filename=\"x.csv\"\r\n\r\n"
                 "a,b\r\n--b:1 2--\r\nignored epilogue",
                 0,
                 {{"file", QStringLiteral("x.csv"), {}, "a,b"}}},
        BodyCase{"escapedQuotesInNames",
                 kType,
                 "--XyZ\r\nContent-Disposition: form-data; name=\"my \\\"field\\\"\"; filename=\"say "
                 "\\\"hi\\\" \\\\ bye.txt\"\r\n\r\n"
                 "x\r\n--XyZ--",
                 0,
                 {{"my \"field\"", QStringLiteral("say \"hi\" \\ bye.txt"), {}, "x"}}},
        BodyCase{"newlineAndQuoteEscapedByTheClient",
                 kType,
                 "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"two%0D%0Alines "
                 "%22q%22.txt\"\r\n\r\n"
                 "x\r\n--XyZ--",
                 0,
                 {{"file", QStringLiteral("two\r\nlines \"q\".txt"), {}, "x"}}},
        BodyCase{"extendedFilenameWins",
                 kType,
                 "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"plain.txt\"; "
                 "filename*=UTF-8''r%C3%A9sum%C3%A9.txt\r\n\r\nx\r\n--XyZ--",
                 0,
                 {{"file", QStringLiteral("r\u00e9sum\u00e9.txt"), {}, "x"}}},
        BodyCase{"binaryContentWithCrLfAndBoundaryLookalikes",
                 kType,
                 QByteArray("--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"b.bin\"\r\n\r\n"
                            "\x00\xff\r\n\r\n--XyZoops\r\n--XyZ \r",
                            96) +
                     QByteArray("\r\n--XyZ--\r\n"),
                 0,
                 {{"file", QStringLiteral("b.bin"), {}, QByteArray("\x00\xff\r\n\r\n--XyZoops\r\n--XyZ \r", 24)}}},
        BodyCase{"emptyFileAndEmptyFilename",
                 kType,
                 "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"\"\r\n\r\n\r\n--XyZ--\r\n",
                 0,
                 {{"file", QStringLiteral(""), {}, ""}}},
        BodyCase{"missingBoundary",
                 "multipart/form-data",
                 "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--XyZ--",
                 400,
                 {}},
        BodyCase{"emptyBoundary", "multipart/form-data; boundary=\"\"", "--\r\n\r\n", 400, {}},
        BodyCase{"notMultipart", "application/json", "{}", 415, {}},
        BodyCase{"truncatedInContent",
                 kType,
                 "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n\r\nhalf of it",
                 400,
                 {}},
        BodyCase{"truncatedInHead", kType, "--XyZ\r\nContent-Disposition: form-data; name=\"fi", 400, {}},
        BodyCase{"truncatedAfterDelimiter",
                 kType,
                 "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--XyZ",
                 400,
                 {}},
        BodyCase{"closeWithoutParts", kType, "--XyZ--\r\n", 400, {}},
        BodyCase{"noDelimiterAtAll", kType, "just text", 400, {}},
        BodyCase{"rawNewlineInFilename",
                 kType,
                 "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; "
                 "filename=\"two\nlines.txt\"\r\n\r\nx\r\n--XyZ--",
                 400,
                 {}},
        BodyCase{"unclosedQuote",
                 kType,
                 "--XyZ\r\nContent-Disposition: form-data; name=\"file\r\n\r\nx\r\n--XyZ--",
                 400,
                 {}},
        BodyCase{"noDisposition", kType, "--XyZ\r\nContent-Type: text/plain\r\n\r\nx\r\n--XyZ--", 400, {}},
        BodyCase{"dispositionWithoutName",
                 kType,
                 "--XyZ\r\nContent-Disposition: form-data; filename=\"a.txt\"\r\n\r\nx\r\n--XyZ--",
                 400,
                 {}},
        BodyCase{
            "notFormData", kType, "--XyZ\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nx\r\n--XyZ--", 400, {}},
        BodyCase{"headerLineWithoutName",
                 kType,
                 "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\nno colon here\r\n\r\nx\r\n--XyZ--",
                 400,
                 {}}));

// Changes one limit at a time and leaves the others at their defaults, so a refusal can only come
// from the limit under test.
TEST(MultipartParserLimits, RefusesBodiesPastTheLimitsWith413) {
    // 54 bytes: 7 for the delimiter line, 40 for the header line, 4 for the line breaks after it,
    // then the content and its line break.
    const QByteArray part = "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n";
    MultipartParser::Limits limits;
    limits.maxParts = 2;
    try {
        MultipartParser::parse(kType, part + part + part + "--XyZ--", limits);
        FAIL() << "three parts passed a limit of two";
    } catch (const RouteError& e) {
        EXPECT_EQ(e.status(), 413);
    }
    // The limit is inclusive: exactly two parts still pass.
    EXPECT_EQ(MultipartParser::parse(kType, part + part + "--XyZ--", limits).size(), 2u);

    // Puts maxParts back to its default before the next limit is set.
    limits = {};
    // The body is 54 + 7 = 61 bytes, well past 16.
    limits.maxBodyBytes = 16;
    EXPECT_THROW(MultipartParser::parse(kType, part + "--XyZ--", limits), RouteError);

    limits = {};
    // Smaller than the single 40-byte header line of the part, while the whole body stays within
    // the default size.
    limits.maxHeadBytes = 20;
    try {
        MultipartParser::parse(kType, part + "--XyZ--", limits);
        FAIL() << "a head of 40 bytes passed a limit of 20";
    } catch (const RouteError& e) {
        // An oversized head counts as a malformed request, unlike too many parts, which give 413.
        EXPECT_EQ(e.status(), 400);
    }
}

}  // namespace
}  // namespace quillon::backend::test
