// The stem the studios suggest for a title: the characters a file name cannot hold become "-",
// device names are defused, control characters go, the length is bounded, and nothing left gives
// "document".
#include "app/core/files/safe_save_name.h"
#include "app/features/documents/studio_save_name.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

struct StemCase {
    const char* name;
    QString title;
    QString stem;
};
void PrintTo(const StemCase& c, std::ostream* out) { *out << c.name; }

class StudioSaveStem : public ::testing::TestWithParam<StemCase> {};

TEST_P(StudioSaveStem, GivesASafeStem) {
    EXPECT_EQ(studioSaveStem(GetParam().title), GetParam().stem);
}

// A refused character is replaced one for one and inner spaces stay: "Q1: Plan/Budget" has its
// colon and slash turned into hyphens but keeps the space after the colon, giving "Q1-
// Plan-Budget". White space at the ends is trimmed, not replaced, so a closing newline leaves no
// hyphen, while a tab between words does. The last case shows that the cut treats the title as
// plain text: a dot near the end does not mark an extension to be kept.
INSTANTIATE_TEST_SUITE_P(
    Titles, StudioSaveStem,
    ::testing::Values(StemCase{"ColonAndSlash", QStringLiteral("Q1: Plan/Budget"), QStringLiteral("Q1- Plan-Budget")},
                      StemCase{"EveryRefusedCharacter", QStringLiteral("a<b>c:d\"e/f\\g|h?i*j"),
                               QStringLiteral("a-b-c-d-e-f-g-h-i-j")},
                      StemCase{"Trimmed", QStringLiteral("  Lab move \n"), QStringLiteral("Lab move")},
                      StemCase{"Empty", QString(), QStringLiteral("document")},
                      StemCase{"OnlyWhiteSpace", QStringLiteral(" \t "), QStringLiteral("document")},
                      StemCase{"OnlyDots", QStringLiteral("..."), QStringLiteral("document")},
                      StemCase{"DeviceName", QStringLiteral("CON"), QStringLiteral("CON_")},
                      StemCase{"DeviceNameAnyCase", QStringLiteral("nul"), QStringLiteral("nul_")},
                      StemCase{"ControlCharacters", QStringLiteral("Line\u0001one\ttwo"), QStringLiteral("Line-one-two")},
                      StemCase{"LongTitleCut", QString(150, u'x'), QString(100, u'x')},
                      StemCase{"LongTitleWithDotCut", QString(120, u'y') + QStringLiteral(" v1.2"), QString(100, u'y')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StudioSaveStemLimits, NeverLongerThanTheLimitNorSplitsASurrogatePair) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x84");  // two UTF-16 units
    // The 99 letters put the emoji's two units at positions 100 and 101, across the cut seen above
    // at 100. Cutting there blindly would leave a lone high surrogate as the last unit, which is
    // no valid character; a stem one unit shorter is accepted.
    const QString stem = studioSaveStem(QString(99, u'a') + emoji + QStringLiteral("tail"));
    EXPECT_LE(stem.size(), kMaxSaveStemUnits);
    EXPECT_FALSE(stem.back().isHighSurrogate());
}

}  // namespace
}  // namespace quillon
