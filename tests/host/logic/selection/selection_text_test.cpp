/*
 * Checks the pure text helpers behind capture and replacement, with no desktop involved. They cut
 * text to a byte limit, convert between UTF-8 and UTF-16, compare a current selection with the
 * captured one, and classify window classes and programs by name. Handles travel as decimal text,
 * with 0 standing for input that does not parse. The limit tests also rely on the conversions to
 * prove that a cut string is still valid.
 */
#include "host/logic/selection/selection_text.h"

#include <gtest/gtest.h>

namespace quillon::host {
namespace {

TEST(CapturedTextLimit, PlainTextOneByteOverTheLimitComesBackAtTheLimit) {
    const std::string cut = cutUtf8(std::string(kMaxCapturedBytes + 1, 'a'));
    EXPECT_EQ(cut.size(), kMaxCapturedBytes);
}

// The cut falls back to the last whole character, giving 99999 bytes. The "tail" is dropped too,
// although one of its bytes would fit, because the result must be a prefix of the input.
TEST(CapturedTextLimit, ACharacterStraddlingTheLimitIsDroppedWhole) {
    // 99999 ASCII bytes, then a three-byte character that would end at byte 100002.
    std::string text(kMaxCapturedBytes - 1, 'a');
    text += "\xE2\x82\xAC";  // U+20AC
    text += "tail";
    const std::string cut = cutUtf8(text);
    EXPECT_EQ(cut.size(), kMaxCapturedBytes - 1);
    // A half character would come back from the round trip as U+FFFD and no longer match.
    EXPECT_EQ(toUtf8(toUtf16(cut)), cut) << "the cut must leave valid UTF-8";
}

// 99996 + 4 = 100000 bytes, so the character just fits. The extra "b" pushes the text over the
// limit, or nothing would be cut.
TEST(CapturedTextLimit, AFourByteCharacterEndingExactlyAtTheLimitStays) {
    std::string text(kMaxCapturedBytes - 4, 'a');
    text += "\xF0\x9F\x98\x80";  // U+1F600 ends at byte 100000
    text += "b";
    EXPECT_EQ(cutUtf8(text).size(), kMaxCapturedBytes);
}

TEST(CapturedTextLimit, ShortTextIsUntouched) { EXPECT_EQ(cutUtf8("short"), "short"); }

TEST(Utf16Conversion, RoundTripsSupplementaryCharactersAndReplacesBrokenOnes) {
    const std::u16string emoji = u"a\U0001F600b";
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \x80 escape.
    EXPECT_EQ(toUtf8(emoji), "a\xF0\x9F\x98\x80" "b");
    EXPECT_EQ(toUtf16(toUtf8(emoji)), emoji);
    // Half a surrogate pair has no UTF-8 form, so it turns into U+FFFD, the bytes EF BF BD.
    const std::u16string lone{u'x', static_cast<char16_t>(0xD800), u'y'};
    EXPECT_EQ(toUtf8(lone), "x\xEF\xBF\xBDy");
    // C3 announces a second byte, but "y" cannot be one. Only the broken byte is replaced, and "y"
    // survives.
    EXPECT_EQ(toUtf16("x\xC3y"), u"x\uFFFDy");
    EXPECT_EQ(toUtf16("\xC0\x80"), u"\uFFFD") << "overlong forms are not decoded";
}

struct CompareCase {
    const char* name;
    std::string current;  // what the window holds now
    std::string captured; // what the application sent back
    bool same;
};

class SelectionComparison : public ::testing::TestWithParam<CompareCase> {};

// The arguments are not alike: the first is raw text from the window, the second has already been
// through the capture.
TEST_P(SelectionComparison, MatchesLikeTheCaptureSanitisedIt) {
    EXPECT_EQ(sameSelectionText(GetParam().current, GetParam().captured), GetParam().same);
}

// In word_table_cells each CR becomes LF, the cell marks vanish and the last break is trimmed,
// which leaves "a\nb". Breaks are trimmed at the end only, so a leading one still makes a
// difference, and a tab is kept as content.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectionComparison,
    ::testing::Values(
        CompareCase{"crlf_vs_lf", "one\r\ntwo", "one\ntwo", true},
        CompareCase{"cr_vs_lf", "one\rtwo", "one\ntwo", true},
        CompareCase{"trailing_paragraph_mark", "text\r", "text", true},
        CompareCase{"trailing_cell_mark", "cell\r\x07", "cell", true},
        CompareCase{"word_soft_line_break", "one\x0Btwo", "onetwo", true},
        CompareCase{"word_table_cells", "a\r\x07" "b\r\x07", "a\nb", true},
        CompareCase{"page_break", "one\x0Ctwo", "onetwo", true},
        CompareCase{"tab_is_kept", "a\tb", "ab", false},
        CompareCase{"other_letter", "text", "test", false},
        CompareCase{"both_empty", "", "", true},
        CompareCase{"leading_break_counts", "\ntext", "text", false}),
    [](const auto& info) { return std::string(info.param.name); });

// "Edit" must match as a whole name, which keeps EditView out, while rich edits match by how the
// name begins. Both ignore case; console classes do not.
TEST(WindowClasses, EditLikeMeansEditOrAnyRichEdit) {
    EXPECT_TRUE(isEditLikeClass(u"Edit"));
    EXPECT_TRUE(isEditLikeClass(u"EDIT"));
    EXPECT_TRUE(isEditLikeClass(u"RichEdit20W"));
    EXPECT_TRUE(isEditLikeClass(u"RICHEDIT50W"));
    EXPECT_FALSE(isEditLikeClass(u"EditView"));
    EXPECT_FALSE(isEditLikeClass(u"SysTreeView32"));
    EXPECT_FALSE(isEditLikeClass(u""));
    EXPECT_TRUE(isConsoleClass(u"ConsoleWindowClass"));
    EXPECT_TRUE(isConsoleClass(u"CASCADIA_HOSTING_WINDOW_CLASS"));
    EXPECT_FALSE(isConsoleClass(u"consolewindowclass"));
}

// The lookup lowers the case itself but wants the extension, so "winword" without ".exe" is
// generic, as is an empty name.
TEST(ApplicationKinds, DecidedByTheWholeLowerCasedFileName) {
    EXPECT_EQ(imageFileName(u"C:\\Program Files\\Office\\WINWORD.EXE"), "winword.exe");
    EXPECT_EQ(appKindForProcess("WINWORD.EXE"), "word");
    EXPECT_EQ(appKindForProcess("winword"), "generic");
    EXPECT_EQ(appKindForProcess(""), "generic");
    EXPECT_EQ(appKindForProcess("powerpnt.exe"), "powerpoint");
    EXPECT_EQ(appKindForProcess("olk.exe"), "outlook");
    EXPECT_EQ(appKindForProcess("ms-teams.exe"), "teams");
    EXPECT_EQ(appKindForProcess("sumatrapdf.exe"), "pdf");
    EXPECT_EQ(appKindForProcess("brave.exe"), "browser");
    EXPECT_EQ(appKindForProcess("notepad.exe"), "notepad");
    EXPECT_EQ(imageFileName(u""), "");
}

TEST(WindowHandles, OnlyUnsignedDecimalsThatFitParse) {
    EXPECT_EQ(parseHandle("132456"), 132456u);
    EXPECT_EQ(parseHandle("18446744073709551615"), 18446744073709551615ull);
    // One above the largest 64-bit value. It must give 0 and not wrap round to some other handle.
    EXPECT_EQ(parseHandle("18446744073709551616"), 0u);
    EXPECT_EQ(parseHandle(""), 0u);
    EXPECT_EQ(parseHandle("-5"), 0u);
    EXPECT_EQ(parseHandle("+5"), 0u);
    EXPECT_EQ(parseHandle("12ab"), 0u);
    EXPECT_EQ(parseHandle(" 12"), 0u);
    // A handle with its upper bits set prints as a large unsigned number, never with a minus sign,
    // which parseHandle would reject.
    EXPECT_EQ(formatHandle(0xFFFFFFFF80000001ull), "18446744071562067969");
}

}  // namespace
}  // namespace quillon::host
