// The tuned mark-up parser and inline scanner against the plain reference they replaced: the
// same blocks, the same settled point for streaming, and the same runs for every text a block
// holds, over the benchmark's answer-shaped text and over random texts made of the characters
// the grammar cares about.
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup.h"
#include "benchmarks/formatted_markup/benchmark_markup_text.h"
#include "tests/app/features/floating_ui/widgets/formatted_output/formatted_markup_reference.h"
#include "tests/app/features/floating_ui/widgets/formatted_output/formatted_test_printers.h"

#include <gtest/gtest.h>

#include <random>

namespace quillon {
namespace {

// Every text a block holds, as the view asks for its runs.
void expectSameSpans(const std::vector<FormattedBlock>& blocks) {
    const auto same = [](const QString& text) {
        EXPECT_EQ(inlineSpans(text), reference::inlineSpans(text)) << text.toStdString();
        EXPECT_EQ(titleAwareSpans(text), reference::titleAwareSpans(text)) << text.toStdString();
    };
    for (const FormattedBlock& b : blocks) {
        same(b.text);
        for (const QString& item : b.items) same(item);
        for (const QStringList& row : b.rows) {
            for (const QString& cell : row) same(cell);
        }
    }
}

void expectSameParse(const QString& text) {
    const FormattedMarkupParse tuned = parseFormattedMarkup(text);
    const FormattedMarkupParse plain = reference::parseFormattedMarkup(text);
    ASSERT_EQ(tuned.blocks, plain.blocks);
    EXPECT_EQ(tuned.settledBlockCount, plain.settledBlockCount);
    EXPECT_EQ(tuned.settledLength, plain.settledLength);
    EXPECT_EQ(parseFormattedBlocks(text), plain.blocks);
    expectSameSpans(plain.blocks);
}

TEST(FormattedMarkupDifferentialTest, BenchmarkTextParsesAsTheReferenceDoes) {
    constexpr qsizetype kBytes = 512 * 1024;
    const QString text = bench::markupText(kBytes);
    expectSameParse(text);
    // The same text with CR LF line ends, and cut at a few places mid-line, as a stream sees it.
    QString crlf = text;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    expectSameParse(crlf);
    for (const qsizetype cut : {qsizetype{1}, qsizetype{97}, qsizetype{1000}, text.size() / 3, text.size() - 5}) {
        expectSameParse(text.left(cut));
    }
}

// Characters that open, close or end something in the grammar, with plain letters and the
// white space and line terminators outside ASCII that the trimming and `\s` treat differently.
const QString kAlphabet = QStringLiteral("**__``[]()||##>>--::..  \t\n\n\n\r12)aAbhtpHTP\u2022\u00a0\u0085\u2028\u2029\ufeff\u3000x");

QString randomText(std::mt19937& random, qsizetype length) {
    std::uniform_int_distribution<qsizetype> pick(0, kAlphabet.size() - 1);
    QString text;
    text.reserve(length);
    for (qsizetype i = 0; i < length; ++i) text += kAlphabet[pick(random)];
    return text;
}

// Line starts the rules test for, so random texts reach every rule often.
QString randomLines(std::mt19937& random, int lines) {
    static const QStringList starts = {QStringLiteral("# "), QStringLiteral("#### "), QStringLiteral("**"),
                                       QStringLiteral("---"), QStringLiteral("|"), QStringLiteral("- "),
                                       QStringLiteral("* "), QStringLiteral("3. "), QStringLiteral("7) "),
                                       QStringLiteral("> "), QStringLiteral("```"), QStringLiteral("  "),
                                       QStringLiteral("Http: "), QStringLiteral("Label: "), QString()};
    std::uniform_int_distribution<qsizetype> start(0, starts.size() - 1);
    std::uniform_int_distribution<qsizetype> length(0, 24);
    QString text;
    for (int i = 0; i < lines; ++i) {
        text += starts[start(random)];
        text += randomText(random, length(random));
        text += u'\n';
    }
    return text;
}

TEST(FormattedMarkupDifferentialTest, RandomTextsParseAsTheReferenceDoes) {
    constexpr int kTexts = 3000;
    std::mt19937 random(20261216);
    std::uniform_int_distribution<qsizetype> length(0, 200);
    std::uniform_int_distribution<int> lines(1, 30);
    for (int n = 0; n < kTexts; ++n) {
        const QString text = n % 2 ? randomText(random, length(random)) : randomLines(random, lines(random));
        SCOPED_TRACE(n);
        expectSameParse(text);
        EXPECT_EQ(looksLikeTitle(text.left(40)), reference::looksLikeTitle(text.left(40)));
        if (HasFatalFailure() || HasFailure()) return;
    }
}

}  // namespace
}  // namespace quillon
