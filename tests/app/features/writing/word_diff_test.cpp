/*
 * Runs diffWords on pairs of texts and compares the pieces it returns for both sides. A table
 * states the expected runs through the builders eq, del and ins; the guard tests use words() to
 * build long texts around the size at which comparing stops.
 */
#include "app/features/writing/word_diff.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QStringList>

namespace quillon {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DiffPiece. The enumerator's value is the index, so the names must follow the order of DiffKind.
void PrintTo(const DiffPiece& piece, std::ostream* os) {
    static const char* const kinds[] = {"equal", "delete", "insert"};
    *os << kinds[static_cast<int>(piece.kind)] << " \"" << piece.text.toStdString() << "\"";
}

namespace {

DiffPiece eq(const char* text) { return {DiffKind::equal, QString::fromUtf8(text)}; }
DiffPiece del(const char* text) { return {DiffKind::delete_, QString::fromUtf8(text)}; }
DiffPiece ins(const char* text) { return {DiffKind::insert, QString::fromUtf8(text)}; }

struct DiffCase {
    const char* name;
    QString original;
    QString revised;
    std::vector<DiffPiece> originalSide;
    std::vector<DiffPiece> revisedSide;
    friend void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.name; }
};

class DiffWordsTest : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DiffWordsTest, MarksRemovedAndAddedWords) {
    const auto& c = GetParam();
    const WordDiff diff = diffWords(c.original, c.revised);
    EXPECT_EQ(diff.original, c.originalSide);
    EXPECT_EQ(diff.revised, c.revisedSide);
}

// In RepeatedWords the last b matches, the tie between "a a" and "a b" takes the inserted b, then
// an a matches and the first a is left as deleted. Runs merge per side: "a b" is one piece in the
// original, while the inserted b parts it in the revised text.
INSTANTIATE_TEST_SUITE_P(
    Table, DiffWordsTest,
    ::testing::Values(
        DiffCase{"OneWordReplaced", "the cat sat", "the dog sat", {eq("the"), del("cat"), eq("sat")},
                 {eq("the"), ins("dog"), eq("sat")}},
        DiffCase{"WhiteSpaceIsNotKept", "first\n  second", "first second", {eq("first second")}, {eq("first second")}},
        DiffCase{"ScriptWhiteSpaceSplits", QStringLiteral("a\u00A0b\u3000c\uFEFFd"), "a b c d", {eq("a b c d")},
                 {eq("a b c d")}},
        DiffCase{"EmptyOriginal", "", "two words", {}, {ins("two words")}},
        DiffCase{"EmptyRevised", "two words", "  ", {del("two words")}, {}},
        DiffCase{"BothEmpty", "", "", {}, {}},
        DiffCase{"LetterCaseCounts", "Cat", "cat", {del("Cat")}, {ins("cat")}},
        DiffCase{"RunsOfOneKindMerge", "a b c d e", "a x y e", {eq("a"), del("b c d"), eq("e")},
                 {eq("a"), ins("x y"), eq("e")}},
        // At a tie the walk back takes the insertion first, so the later "a" is the one kept.
        DiffCase{"TieKeepsTheLaterMatch", "a b", "b a", {del("a"), eq("b")}, {eq("b"), ins("a")}},
        DiffCase{"Appended", "one two", "one two three", {eq("one two")}, {eq("one two"), ins("three")}},
        DiffCase{"Prepended", "two", "one two", {eq("two")}, {ins("one"), eq("two")}},
        DiffCase{"RepeatedWords", "a a b", "a b b", {del("a"), eq("a b")}, {eq("a"), ins("b"), eq("b")}}),
    [](const auto& info) { return std::string(info.param.name); });

// The double space tells a text rejoined from its words, with single spaces, from one returned as
// it came.
QString words(int count, const char* stem) {
    QStringList list;
    for (int i = 0; i < count; ++i) list << QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(i % 7);
    return list.join(QStringLiteral("  "));
}

TEST(DiffWordsGuardTest, ComparesAtTheCapExactly) {
    const QString original = words(500, "w");
    const QString revised = words(500, "w").replace(QStringLiteral("w3"), QStringLiteral("z3"));
    const WordDiff diff = diffWords(original, revised);
    EXPECT_GT(diff.original.size(), 1u) << "500 × 500 = 250000 is still compared";
    // The cap is on the product of the word counts: 1 × 250000 reaches it just as 500 × 500 does.
    const WordDiff wide = diffWords(words(1, "w"), words(250000, "w"));
    EXPECT_EQ(wide.original, std::vector<DiffPiece>{eq("w0")});
}

// 501 × 500 = 250500 is over the cap, so both sides come back as one equal piece, double spaces
// and final line break included, although the texts share no word.
TEST(DiffWordsGuardTest, LeavesTextsAboveTheCapUnmarked) {
    const QString original = words(501, "w") + QStringLiteral("\n");
    const QString revised = words(500, "v");
    const WordDiff diff = diffWords(original, revised);
    EXPECT_EQ(diff.original, (std::vector<DiffPiece>{{DiffKind::equal, original}}));
    EXPECT_EQ(diff.revised, (std::vector<DiffPiece>{{DiffKind::equal, revised}}));
    const WordDiff larger = diffWords(words(600, "w"), words(500, "w"));
    EXPECT_EQ(larger.original.size(), 1u);
    EXPECT_EQ(larger.original.front().kind, DiffKind::equal);
}

}  // namespace
}  // namespace quillon
