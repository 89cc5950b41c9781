/*
 * Table-driven tests of the mark-up parser. One table pins the blocks a text splits into, and two
 * more pin the inline runs of a single text, first with marks alone and then with the detection of
 * a leading title. Small builders make the expected values, so a row reads as input and result,
 * and each row runs as a test of its own under its name. The last test goes beyond values: it
 * checks that strings taken out of a parse outlive it and can be changed one by one.
 */
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_markup.h"

#include "tests/app/features/floating_ui/widgets/formatted_output/formatted_test_printers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon {
namespace {

using Blocks = std::vector<FormattedBlock>;

// Designated initialisers must keep the order in which the struct declares its fields. Those left
// out take their defaults, so an expected heading has no items and no rows.
FormattedBlock heading(int level, const QString& text) {
    return {.kind = FormattedBlockKind::heading, .text = text, .level = level};
}
FormattedBlock para(const QString& text) { return {.kind = FormattedBlockKind::paragraph, .text = text}; }
FormattedBlock bullets(const QStringList& items) { return {.kind = FormattedBlockKind::bullets, .items = items}; }
FormattedBlock numbered(const QStringList& items) { return {.kind = FormattedBlockKind::numbered, .items = items}; }
FormattedBlock table(const QList<QStringList>& rows) { return {.kind = FormattedBlockKind::table, .rows = rows}; }
FormattedBlock code(const QString& text) { return {.kind = FormattedBlockKind::code, .text = text}; }
FormattedBlock quote(const QString& text) { return {.kind = FormattedBlockKind::quote, .text = text}; }

// GoogleTest finds the friend PrintTo by argument type, so a failing row is reported by its name
// and not by a dump of its fields.
struct BlockCase {
    const char* name;
    QString input;
    // An empty list means that the text gives no block at all, which differs from one block with
    // empty text: two fence lines with nothing between them still give a code block.
    Blocks expected;
    friend void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }
};

class ParseFormattedBlocksTest : public ::testing::TestWithParam<BlockCase> {};

// Line feeds written as CR LF change nothing, whatever the text (a case that already holds a CR
// is parsed as it stands only: doubling its CR would make a different text).
TEST_P(ParseFormattedBlocksTest, GivesTheBlocksInOrderWithLfOrCrLf) {
    const BlockCase& c = GetParam();
    EXPECT_EQ(parseFormattedBlocks(c.input), c.expected);
    if (!c.input.contains(u'\r')) {
        // The parameter is const and shared, so the line ends are changed in a copy.
        QString crlf = c.input;
        // Each line feed gains one CR: "- a\n* b" becomes "- a\r\n* b".
        crlf.replace(u'\n', QStringLiteral("\r\n"));
        // The expected value is the same one, so code blocks too must come out with bare line
        // feeds and no CR left at a line's end.
        EXPECT_EQ(parseFormattedBlocks(crlf), c.expected) << "with CR LF";
    }
}

// Some rows worth tracing: "*****" is two markers, one character of text and two markers, so it is
// a heading "*", while "***" is a rule. "- - -" spends its first hyphen as the marker and leaves
// "- -". "**a**b**" runs to the pair that ends the line and gives "a**b". A fence line with a word
// after it still closes an open block, and the blank line before it survives as the final line
// feed of "  indented\n". Table rows keep 2, 1 and 3 cells, since fitting them to the header is
// left to the view.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseFormattedBlocksTest,
    ::testing::Values(
        BlockCase{"EmptyText", "", {}},
        BlockCase{"WhiteSpaceOnly", QStringLiteral(" \n\t \u00A0\uFEFF\u0085\n\u3000"), {}},
        BlockCase{"TwoPlainLinesJoinWithOneSpace", "first line\n  second line  ", {para("first line second line")}},
        BlockCase{"ParagraphThenBullets", "intro\n- item", {para("intro"), bullets({"item"})}},
        BlockCase{"BulletsThenNumbered", "- a\n* b\n1. c", {bullets({"a", "b"}), numbered({"c"})}},
        BlockCase{"BlankLineSplitsAList", "- a\n\n- b", {bullets({"a"}), bullets({"b"})}},
        BlockCase{"SourceNumbersAreDropped", "3. first\n7) second", {numbered({"first", "second"})}},
        BlockCase{"NumbersAreAsciiDigitsOnly", QStringLiteral("\u0661. x"), {para(QStringLiteral("\u0661. x"))}},
        BlockCase{"HeadingLevelsCapAtThree",
                  "# One\n## Two\n### Three\n#### Four\n###### Six",
                  {heading(1, "One"), heading(2, "Two"), heading(3, "Three"), heading(3, "Four"), heading(3, "Six")}},
        BlockCase{"HashWithoutSpaceOrSevenHashesIsText", "#tag\n####### seven", {para("#tag ####### seven")}},
        BlockCase{"HeadingInterruptsAParagraph", "text\n# H\nmore", {para("text"), heading(1, "H"), para("more")}},
        BlockCase{"BoldLineWithColonInsideKeepsIt", "**Summary:**", {heading(3, "Summary:")}},
        BlockCase{"BoldLineWithColonAfterDropsIt", "**Summary**:\n**Next** \t:", {heading(3, "Summary"), heading(3, "Next")}},
        BlockCase{"BoldWordThenTextIsAParagraph", "**Bold** and more", {para("**Bold** and more")}},
        BlockCase{"BoldLineEndsAtTheFirstClosingPair", "**a**b**", {heading(3, "a**b")}},
        BlockCase{"RulesProduceNothing", "---\n***\n_____\nafter", {para("after")}},
        BlockCase{"SpacedHyphensAreABullet", "- - -", {bullets({"- -"})}},
        BlockCase{"FiveAsterisksAreABoldHeading", "*****", {heading(3, "*")}},
        BlockCase{"TableRowsKeepTheirLengths",
                  "| A | B |\n|---|:-:|\n| one |\n| x | y | z |",
                  {table({{"A", "B"}, {"one"}, {"x", "y", "z"}})}},
        BlockCase{"LaterTableLinesNeedNoClosingPipe", "| a | b |\n| c\ntext",
                  {table({{"a", "b"}, {"c"}}), para("text")}},
        BlockCase{"SinglePipeIsOneEmptyCell", "|", {table({{""}})}},
        BlockCase{"PipesAndSpacesOnlyAreSkipped", "| | |\n|:--|", {}},
        BlockCase{"TableCellsAreTrimmedOfUnicodeSpace", QStringLiteral("|\u00A0a\uFEFF|b\u3000|"), {table({{"a", "b"}})}},
        BlockCase{"FenceKeepsIndentationAndDropsLanguage", "```python\n  indented\n\n```js\nafter",
                  {code("  indented\n"), para("after")}},
        BlockCase{"UnclosedFenceTakesTheRest", "text\n```\na\n\n  - b", {para("text"), code("a\n\n  - b")}},
        BlockCase{"EmptyCodeBlockIsKept", "```\n```", {code("")}},
        BlockCase{"IndentedFenceOpensCode", "  ```\n  x\n ``` ", {code("  x")}},
        BlockCase{"QuoteLinesJoinThenParagraph", "> one\n>two\nplain", {quote("one two"), para("plain")}},
        BlockCase{"QuoteDropsOneSpaceAfterTheMarker", ">  a\n>  b", {quote("a  b")}},
        BlockCase{"NoBreakSpaceIsWhiteSpace", QStringLiteral("#\u00A0Title\n-\u00A0item\n1.\u00A0one"),
                  {heading(1, "Title"), bullets({"item"}), numbered({"one"})}},
        BlockCase{"ByteOrderMarkIsWhiteSpace", QStringLiteral("\uFEFF##\uFEFFTitle\uFEFF\n\uFEFF- item\uFEFF"),
                  {heading(2, "Title"), bullets({"item"})}},
        // U+0085 is trimmed but is no `\s`, so it does not separate a bullet marker.
        BlockCase{"NextLineIsTrimmedButSeparatesNothing", QStringLiteral("\u0085-\u0085item\u0085"),
                  {para(QStringLiteral("-\u0085item"))}},
        BlockCase{"HeadingKeepsTheRestAfterALoneCr", "# Title\rrest", {heading(1, "Title\rrest")}},
        BlockCase{"HeadingKeepsTheRestAfterLineSeparators", QStringLiteral("## a\u2028b\u2029c"),
                  {heading(2, QStringLiteral("a\u2028b\u2029c"))}},
        // `.` stops at a lone CR, so "- a\rb" is no bullet item but a paragraph line.
        BlockCase{"LoneCrInsideAnItemMakesAParagraphLine", "- a\rb", {para("- a\rb")}},
        BlockCase{"CrLfInsideCodeIsALineFeed", "```\r\n  a  \r\n\r\n```", {code("  a  \n")}},
        BlockCase{"LeadingAndTrailingBlankLinesAreTrimmed", "\n\n  # H  \n\n\n", {heading(1, "H")}}),
    [](const auto& info) { return std::string(info.param.name); });

// Shared by both inline tables below; the expected runs are listed in reading order, with their
// markers already removed.
struct SpanCase {
    const char* name;
    QString input;
    InlineSpans expected;
    friend void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.name; }
};

InlineSpan plain(const QString& text) { return {text, InlineMark::none}; }
InlineSpan bold(const QString& text) { return {text, InlineMark::bold}; }
InlineSpan italic(const QString& text) { return {text, InlineMark::italic}; }
// Not called code, because the block builder above has that name with the same parameter, and
// functions cannot be overloaded on their return type alone.
InlineSpan mono(const QString& text) { return {text, InlineMark::code}; }
// Takes the label alone, as the address is not part of what a case expects.
InlineSpan link(const QString& text) { return {text, InlineMark::link}; }

class InlineSpansTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(InlineSpansTest, AppliesTheMarks) { EXPECT_EQ(inlineSpans(GetParam().input), GetParam().expected); }

// Empty text gives one empty run, not an empty list. In "***a**" the first two asterisks open bold
// and the third is text, giving "*a". In "*a**b*" the doubled pair cannot close italic, so the run
// goes on to the last asterisk. Markers that find no partner stay in the text, and the text around
// them remains one plain run.
INSTANTIATE_TEST_SUITE_P(
    Table, InlineSpansTest,
    ::testing::Values(
        SpanCase{"EmptyTextIsOneEmptyRun", "", {plain("")}},
        SpanCase{"NoMarks", "just text", {plain("just text")}},
        SpanCase{"DoubleMarkersAreBold", "**a** and __b__", {bold("a"), plain(" and "), bold("b")}},
        SpanCase{"SingleMarkersAreItalic", "*a* or _b_", {italic("a"), plain(" or "), italic("b")}},
        SpanCase{"MarksDoNotNest", "**bold *inner* text**", {bold("bold *inner* text")}},
        SpanCase{"UnderscoresInsideAWordItaliciseTheMiddle", "file_name_here",
                 {plain("file"), italic("name"), plain("here")}},
        SpanCase{"CodeKeepsMarkersAsTyped", "run `a*b_c*` now", {plain("run "), mono("a*b_c*"), plain(" now")}},
        SpanCase{"LinkShowsOnlyTheLabel", "see [docs](http://x.test/a) now",
                 {plain("see "), link("docs"), plain(" now")}},
        SpanCase{"TripleAsteriskOpensBold", "***a**", {bold("*a")}},
        SpanCase{"BoldDoesNotCrossALineTerminator", "**a\rb**", {plain("**a\rb**")}},
        SpanCase{"CodeCrossesALineTerminator", QStringLiteral("`a\u2028b`"), {mono(QStringLiteral("a\u2028b"))}},
        SpanCase{"LoneOrEmptyMarkersStay", "a * b `` c [d](e", {plain("a * b `` c [d](e")}},
        SpanCase{"DoubledAsteriskIsNoItalicCloser", "*a**b*", {italic("a**b")}},
        SpanCase{"HtmlIsJustText", "<b>x</b> <img src=y>", {plain("<b>x</b> <img src=y>")}}),
    [](const auto& info) { return std::string(info.param.name); });

// A title is a short label before a colon and white space. It comes out bold, and the colon moves
// to the plain run after it.
class TitleAwareSpansTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(TitleAwareSpansTest, BoldensOnlyPlainShortLabels) {
    EXPECT_EQ(titleAwareSpans(GetParam().input), GetParam().expected);
}

// These twelve words take 62 characters, and 67 with " more" added, both under the 80 allowed. So
// the thirteen-word case is refused for its word count and not for its length.
const QString kTwelveWords = "one two three four five six seven eight nine ten eleven twelve";

// The limits are tested on both sides: 12 words pass and 13 fail, 80 characters pass and 81 fail.
// The white space after the colon shrinks to one space. A marker anywhere rules out the title,
// even a lone underscore that marks nothing, and the text then gets the ordinary inline marks.
INSTANTIATE_TEST_SUITE_P(
    Table, TitleAwareSpansTest,
    ::testing::Values(
        SpanCase{"LabelBecomesATitleWithOneSpace", "Key finding: \t  the rest",
                 {bold("Key finding"), plain(": the rest")}},
        SpanCase{"TwelveWordsAreATitle", kTwelveWords + ": x", {bold(kTwelveWords), plain(": x")}},
        SpanCase{"ThirteenWordsAreNot", kTwelveWords + " more: x", {plain(kTwelveWords + " more: x")}},
        SpanCase{"FullStopIsNoTitle", "e.g: x", {plain("e.g: x")}},
        SpanCase{"WebAddressInAnyCaseIsNoTitle", "HTtp: x", {plain("HTtp: x")}},
        SpanCase{"OneCharacterIsNoTitle", "A: b", {plain("A: b")}},
        SpanCase{"EightyCharactersAreATitle", QString(80, u'a') + ": b", {bold(QString(80, u'a')), plain(": b")}},
        SpanCase{"EightyOneCharactersAreNot", QString(81, u'a') + ": b", {plain(QString(81, u'a') + ": b")}},
        SpanCase{"NoSpaceAfterTheColonIsNoTitle", "Label:value", {plain("Label:value")}},
        SpanCase{"AnyMarkerPreventsTheTitle", "Note: see **this**", {plain("Note: see "), bold("this")}},
        SpanCase{"SingleUnderscorePreventsTheTitle", "my_file: data", {plain("my_file: data")}},
        SpanCase{"LinkPreventsTheTitle", "Ref: [a](b)", {plain("Ref: "), link("a")}}),
    [](const auto& info) { return std::string(info.param.name); });

// The cells of a table, the items of a list and the runs of a text are values of their own, though
// the parser may keep them side by side in memory: each outlives the rest, ends in a terminator
// as every string does, and changing one leaves the others as they were.
TEST(FormattedMarkupTextsTest, PartsOfABlockOutliveItAndChangeAlone) {
    // Declared outside the inner scope, so the strings are still held when the blocks they came
    // from are destroyed.
    QStringList parts;
    {
        // The first row's last cell is empty and the second row is one cell short, so the table
        // gives "a", "bb", "", "ccc" and "d". The blank line ends the table before the list
        // starts.
        const Blocks blocks = parseFormattedBlocks(
            QStringLiteral("| a | bb | |\n|---|---|---|\n| ccc | d |\n\n- one\n- two\n"));
        // Stops the test here on a wrong count, as the lines below index both blocks.
        ASSERT_EQ(blocks.size(), 2U);
        for (const QStringList& row : blocks[0].rows) parts += row;
        parts += blocks[1].items;
        // The runs are a temporary that lives only as long as the loop, so these strings too
        // outlive their source.
        for (const InlineSpan& s : inlineSpans(QStringLiteral("x **bold** and `code` end"))) parts += s.text;
        for (const InlineSpan& s : titleAwareSpans(QStringLiteral("Label: the rest"))) parts += s.text;
    }
    // Fourteen strings: five cells, two items, five inline runs and two runs of a titled text.
    const QStringList expected = {"a", "bb", "", "ccc", "d", "one", "two", "x ", "bold", " and ", "code", " end",
                                  "Label", ": the rest"};
    ASSERT_EQ(parts, expected);
    // The index size() is just past the text, where the terminator stands; for the empty cell that
    // is index 0.
    for (const QString& p : parts) EXPECT_EQ(p.utf16()[p.size()], 0) << p.toStdString();

    // Copying shares the strings' data with the original list until one side writes, so the loop
    // below must give each changed string data of its own.
    QStringList changed = parts;
    for (QString& p : changed) p += u'!';
    // Had an appended character been written in place, it would show up here in the original or in
    // its neighbour.
    EXPECT_EQ(parts, expected);
    for (qsizetype i = 0; i < parts.size(); ++i) EXPECT_EQ(changed[i], parts[i] + u'!');

    // The last string left of a table grows in place of its dropped neighbours.
    QString first = parts.front();
    // The strings in expected were made from literals, so once both lists are empty, first is the
    // only one left of the parsed cells.
    parts.clear();
    changed.clear();
    // Appends far more than the one character the cell held, so the string has to grow past its
    // old end.
    first += QStringLiteral(" and more than the row held");
    EXPECT_EQ(first, QStringLiteral("a and more than the row held"));
}

}  // namespace
}  // namespace quillon
