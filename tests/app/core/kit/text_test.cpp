#include "app/core/kit/text.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace quillon {
namespace {

struct TrimCase {
    const char* name;
    std::u16string input;
    std::u16string expected;
};

class TrimWhiteSpace : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAndByteOrderMarkFromBothEnds) {
    const auto& c = GetParam();
    const QString input = QString::fromStdU16String(c.input);
    EXPECT_EQ(trimWhiteSpace(input).toStdU16String(), c.expected);
    // The UTF-8 form agrees with the UTF-16 form.
    EXPECT_EQ(trimWhiteSpace(input.toStdString()),
              QString::fromStdU16String(c.expected).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimWhiteSpace, ::testing::Values(
    TrimCase{"ascii", u"  a b \t\n", u"a b"},
    TrimCase{"empty", u"", u""},
    TrimCase{"onlySpace", u" \u00a0\u3000 ", u""},
    TrimCase{"noBreakSpace", u"\u00a0text\u00a0", u"text"},
    TrimCase{"byteOrderMark", u"\ufefftext\ufeff", u"text"},
    TrimCase{"lineAndParagraphSeparators", u"\u2028x\u2029", u"x"},
    TrimCase{"nextLine", u"\u0085x\u0085", u"x"},
    TrimCase{"enQuadToHairSpace", u"\u2000\u200ax\u2009", u"x"},
    TrimCase{"narrowAndMathSpaces", u"\u202f\u205fx\u1680", u"x"},
    TrimCase{"zeroWidthSpaceIsNotWhiteSpace", u"\u200bx\u200b", u"\u200bx\u200b"},
    TrimCase{"innerSpaceKept", u" a\u00a0b ", u"a\u00a0b"},
    TrimCase{"astralKept", u" \U0001F600 ", u"\U0001F600"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrimWhiteSpace, LeavesBytesThatAreNotUtf8Alone) {
    EXPECT_EQ(trimWhiteSpace(std::string_view(" \xff ")), "\xff");
    EXPECT_EQ(trimWhiteSpace(std::string_view("\xe2\x80")), "\xe2\x80");  // cut sequence
}

TEST(IsBlank, TreatsUnicodeSpaceAsBlank) {
    EXPECT_TRUE(isBlank(QString::fromStdU16String(u"\u00a0\ufeff\n")));
    EXPECT_FALSE(isBlank(QStringLiteral(" x ")));
}

// The white-space class of ECMAScript's `\s` (no Unicode flag), written out independently of
// the code so that a slip in either spelling of it shows.
bool inEcmaSet(char32_t c) {
    static const std::set<char32_t> members = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0xA0, 0x1680,
                                               0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005,
                                               0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028,
                                               0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF};
    return members.count(c) != 0;
}

TEST(EcmaWhiteSpace, TheFunctionThePatternClassAndTheTrimSetAgreeOnEveryBmpCharacter) {
    const QRegularExpression whole(QStringLiteral("^%1$").arg(QLatin1String(kEcmaWhiteSpaceClass)));
    ASSERT_TRUE(whole.isValid()) << whole.errorString().toStdString();
    std::vector<char32_t> functionWrong;
    std::vector<char32_t> patternWrong;
    std::vector<char32_t> trimWrong;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const bool expected = inEcmaSet(c);
        if (isEcmaWhiteSpace(c) != expected) functionWrong.push_back(c);
        // U+0085 is Unicode White_Space but not in the ECMAScript set.
        if (isWhiteSpace(c) != (expected || c == 0x85)) trimWrong.push_back(c);
        // A lone surrogate is not text a pattern can be run on.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const QString one(QChar(static_cast<char16_t>(c)));
        if (whole.match(one).hasMatch() != expected) patternWrong.push_back(c);
    }
    EXPECT_EQ(functionWrong, std::vector<char32_t>{});
    EXPECT_EQ(patternWrong, std::vector<char32_t>{});
    EXPECT_EQ(trimWrong, std::vector<char32_t>{});
}

// Each of these would be white space if it were cut to 16 bits.
TEST(EcmaWhiteSpace, NothingBeyondTheBasicPlaneIsWhiteSpace) {
    for (const char32_t c : {char32_t{0x10020}, char32_t{0x12000}, char32_t{0x13000}, char32_t{0x1FEFF}}) {
        EXPECT_FALSE(isEcmaWhiteSpace(c)) << static_cast<std::uint32_t>(c);
        EXPECT_FALSE(isWhiteSpace(c)) << static_cast<std::uint32_t>(c);
    }
}

}  // namespace
}  // namespace quillon
