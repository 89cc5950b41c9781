#include "app/core/kit/text.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quillon
