/*
 * Checks how a literature corpus reply is read and worded, and how the cancel path and the request
 * body are built. Each reply case parses raw JSON, reads it, and feeds the same result to the
 * status text, so an unusable id and an unusable count are seen to be handled independently. The
 * path and body tests compare complete results, with escapes and empty members included.
 */
#include "app/core/api/literature_api.h"
#include "app/features/literature/literature_corpus.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace quillon {
namespace {

struct ReplyCase {
    const char* name;
    const char* reply;
    // No value stands for an id that is missing or unusable, and an empty id counts as unusable.
    std::optional<QString> corpusId;
    std::string status;
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class LiteratureCorpusReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(LiteratureCorpusReplyTest, TakesTheIdAsTextAndOnlyAWholeCount) {
    const ReplyCase& c = GetParam();
    const LiteratureCorpusReply reply = readLiteratureCorpusReply(parseJson(c.reply));
    EXPECT_EQ(reply.corpusId, c.corpusId);
    EXPECT_EQ(literatureIndexedStatus(reply).toStdString(), c.status);
}

// Expected when the count is absent or unusable. A real count of 0 is different: it is still
// shown, as "Indexed 0 source(s)."
const std::string kNoCount = "Indexed. Coverage limited to this collection.";

// Integer ids must keep their digits: 18446744073709551615 is the largest unsigned 64-bit value,
// so a detour through a signed integer or a double would change it. For counts, 4.0 is whole and
// reads as 4, while 2.5, -1, "3" and null give no number.
INSTANTIATE_TEST_SUITE_P(
    Replies, LiteratureCorpusReplyTest,
    ::testing::Values(
        ReplyCase{"StringId", R"({"corpus_id":"corpus-7","document_count":3})", QStringLiteral("corpus-7"),
                  "Indexed 3 source(s). Coverage limited to this collection."},
        ReplyCase{"IntegerId", R"({"corpus_id":42,"document_count":0})", QStringLiteral("42"),
                  "Indexed 0 source(s). Coverage limited to this collection."},
        ReplyCase{"NegativeIntegerId", R"({"corpus_id":-5})", QStringLiteral("-5"), kNoCount},
        ReplyCase{"HugeUnsignedId", R"({"corpus_id":18446744073709551615})", QStringLiteral("18446744073709551615"),
                  kNoCount},
        ReplyCase{"RealIdIsMissing", R"({"corpus_id":4.5,"document_count":2})", std::nullopt,
                  "Indexed 2 source(s). Coverage limited to this collection."},
        ReplyCase{"BoolIdIsMissing", R"({"corpus_id":true})", std::nullopt, kNoCount},
        ReplyCase{"NullIdIsMissing", R"({"corpus_id":null})", std::nullopt, kNoCount},
        ReplyCase{"ObjectIdIsMissing", R"({"corpus_id":{"id":"x"}})", std::nullopt, kNoCount},
        ReplyCase{"EmptyIdIsMissing", R"({"corpus_id":""})", std::nullopt, kNoCount},
        ReplyCase{"WholeRealCount", R"({"corpus_id":"c","document_count":4.0})", QStringLiteral("c"),
                  "Indexed 4 source(s). Coverage limited to this collection."},
        ReplyCase{"FractionalCount", R"({"corpus_id":"c","document_count":2.5})", QStringLiteral("c"), kNoCount},
        ReplyCase{"NegativeCount", R"({"corpus_id":"c","document_count":-1})", QStringLiteral("c"), kNoCount},
        ReplyCase{"TextCount", R"({"corpus_id":"c","document_count":"3"})", QStringLiteral("c"), kNoCount},
        ReplyCase{"NullCount", R"({"corpus_id":"c","document_count":null})", QStringLiteral("c"), kNoCount}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// A raw slash, question mark or hash would end the segment, so a/b?c#d has to become
// a%2Fb%3Fc%23d. Other characters are escaped by their UTF-8 bytes.
TEST(LiteratureCorpusTest, CancelPathEncodesTheIdAsOneSegment) {
    EXPECT_EQ(literatureCorpusCancelPath(QStringLiteral("corpus-3")), "/corpus/corpus-3/cancel");
    EXPECT_EQ(literatureCorpusCancelPath(QStringLiteral("a/b?c#d")), "/corpus/a%2Fb%3Fc%23d/cancel");
    EXPECT_EQ(literatureCorpusCancelPath(QStringLiteral("../admin")), "/corpus/..%2Fadmin/cancel");
    EXPECT_EQ(literatureCorpusCancelPath(QStringLiteral("\u00e9 %")), "/corpus/%C3%A9%20%25/cancel");
    // Percent-encoding leaves dots as they are, so . and .. would still act as path steps, and an
    // empty id would leave no segment. These ids give no path at all.
    for (const QString& refused : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        EXPECT_EQ(literatureCorpusCancelPath(refused), std::nullopt) << refused.toStdString();
    }
}

// Trimming also removes the no-break space U+00A0 but keeps the space inside the text. An empty
// list or blank text stays in the body as [] or "".
TEST(LiteratureCorpusTest, BodyAlwaysCarriesBothMembers) {
    EXPECT_EQ(literatureCorpusBody({}, QStringLiteral("\u00a0 Smith 2020 \n")),
              parseJson(R"({"file_ids":[],"text":"Smith 2020"})"));
    EXPECT_EQ(literatureCorpusBody({QStringLiteral("f1"), QStringLiteral("f2")}, QStringLiteral("  ")),
              parseJson(R"({"file_ids":["f1","f2"],"text":""})"));
}

}  // namespace
}  // namespace quillon
