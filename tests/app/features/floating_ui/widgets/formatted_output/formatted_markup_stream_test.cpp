#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup_stream.h"

#include "tests/app/features/floating_ui/widgets/formatted_output/formatted_test_printers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon {
namespace {

// A text that uses every construct, with the places where streaming is hard: CR LF split
// across deltas, a line that turns into a table or a bullet only when its end arrives, a fence
// that closes late, a quote and a table that end at a blank line.
const QString kAnswer = QStringLiteral(
    "\uFEFF  # Findings\r\n"
    "Intro line one\r\n"
    "intro line two\n"
    "- first point\n"
    "- second point\n"
    "1. step\n"
    "2) step two\n"
    "\n"
    "| Col A | Col B |\n"
    "|---|---|\n"
    "| a1 | b1 |\n"
    "| a2\n"
    "\n"
    "> quoted\n"
    "> more\n"
    "after quote\n"
    "**Bold heading:**\n"
    "```cpp\n"
    "  int x;\r\n"
    "\n"
    "```\n"
    "---\n"
    "Key: value with *marks*\n"
    "-\n"
    "- late bullet\n"
    "trailing paragraph   \n\n");

struct StreamCase {
    const char* name;
    QString text;
    int chunk;
    friend void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }
};

class FormattedMarkupStreamTest : public ::testing::TestWithParam<StreamCase> {};

// After every delta the stream's blocks are exactly those of the whole text so far, and the
// blocks before the index it returns are untouched.
TEST_P(FormattedMarkupStreamTest, MatchesAWholeParseAfterEveryDelta) {
    const StreamCase& c = GetParam();
    FormattedMarkupStream stream;
    stream.reset();
    for (qsizetype at = 0; at < c.text.size(); at += c.chunk) {
        const std::vector<FormattedBlock> before = stream.blocks();
        const qsizetype firstChanged = stream.append(QStringView(c.text).sliced(at, std::min<qsizetype>(c.chunk, c.text.size() - at)));
        ASSERT_EQ(stream.blocks(), parseFormattedBlocks(stream.text())) << "after " << at + c.chunk << " characters";
        ASSERT_LE(firstChanged, static_cast<qsizetype>(before.size()));
        for (qsizetype i = 0; i < firstChanged; ++i) ASSERT_EQ(stream.blocks()[i], before[i]) << "block " << i;
    }
    EXPECT_EQ(stream.text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormattedMarkupStreamTest,
    ::testing::Values(StreamCase{"OneCharacterAtATime", kAnswer, 1}, StreamCase{"TwoCharacters", kAnswer, 2},
                      StreamCase{"ThreeCharacters", kAnswer, 3}, StreamCase{"SevenCharacters", kAnswer, 7},
                      StreamCase{"SixtyFourCharacters", kAnswer, 64},
                      StreamCase{"WholeTextAtOnce", kAnswer, static_cast<int>(kAnswer.size())},
                      StreamCase{"LeadingBlankLinesAndAFenceOpen", "\n\n \n```\ncode\n\nmore", 1},
                      StreamCase{"HeadingGrowsFromHashes", "#\n##\n## x\n####### y\n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Finished blocks are set aside, so each delta re-reads only the open end of the text.
TEST(FormattedMarkupStreamSettleTest, SetsAsideEveryBlockButTheOpenOne) {
    FormattedMarkupStream stream;
    for (int i = 0; i < 20; ++i) stream.append(QStringLiteral("Paragraph %1 text.\n\n").arg(i));
    stream.append(u"open para");
    EXPECT_EQ(stream.blocks().size(), 21u);
    EXPECT_EQ(stream.settledBlockCount(), 20);

    stream.append(u"graph\n# Heading\n");
    EXPECT_EQ(stream.settledBlockCount(), 22) << "a finished heading line closes everything before";
}

TEST(FormattedMarkupStreamSettleTest, ResetStartsOver) {
    FormattedMarkupStream stream;
    stream.append(u"# One\n\ntext\n\n");
    stream.reset(QStringLiteral("- item"));
    EXPECT_EQ(stream.blocks(), parseFormattedBlocks(u"- item"));
    EXPECT_EQ(stream.settledBlockCount(), 0);
    EXPECT_EQ(stream.append(u"\n- next"), 0);
    EXPECT_EQ(stream.blocks(), parseFormattedBlocks(u"- item\n- next"));
}

}  // namespace
}  // namespace quillon
