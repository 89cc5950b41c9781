// The slide looks: the look-up that never fails, the table's shape the picker and the backend
// rely on, and the file-name stem of a deck's title.
#include "app/features/documents/presentation_save_name.h"
#include "app/features/documents/presentation_template_look.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillon {
namespace {

// The name becomes the suffix of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct LookupCase {
    const char* name;
    QString id;
    QString expected;
};
// GoogleTest finds this by argument-dependent look-up and prints the case's name on a failure in
// place of the struct's raw bytes.
void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class LookLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LookLookup, FindsTheExactIdOrFallsBackToOcean) {
    EXPECT_EQ(presentationTemplateById(GetParam().id).id, GetParam().expected);
}

// Ids are matched whole, with case and spaces counting: "Ocean" and " ink" are no ids and give
// ocean, though ink without the space is a row of its own. An empty id takes the same way out as
// an unknown one.
INSTANTIATE_TEST_SUITE_P(
    Looks, LookLookup,
    ::testing::Values(LookupCase{"Empty", QString(), QStringLiteral("ocean")},
                      LookupCase{"CapitalisedIsNotAnId", QStringLiteral("Ocean"), QStringLiteral("ocean")},
                      LookupCase{"LastRow", QStringLiteral("glacier"), QStringLiteral("glacier")},
                      LookupCase{"Midnight", QStringLiteral("midnight"), QStringLiteral("midnight")},
                      LookupCase{"PaddedIsNotAnId", QStringLiteral(" ink"), QStringLiteral("ocean")},
                      LookupCase{"Unknown", QStringLiteral("neon"), QStringLiteral("ocean")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PresentationTemplates, TenLooksInGridOrderWithUniqueIds) {
    const auto& looks = presentationTemplates();
    // Asserted, not just expected, because looks[9] is read below.
    ASSERT_EQ(looks.size(), 10u);
    std::vector<std::string> ids;
    for (const auto& look : looks) ids.push_back(look.id.toStdString());
    EXPECT_EQ(ids, (std::vector<std::string>{"ocean", "slate", "forest", "midnight", "harbor", "linen", "aurora",
                                             "coral", "ink", "glacier"}));
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 10u);
    // Compares addresses: the look-up hands out a reference to the table's own row, not to a copy
    // of it.
    EXPECT_EQ(&presentationTemplateById(QStringLiteral("glacier")), &looks[9]);
    EXPECT_EQ(looks.front().id, QString::fromUtf8(kDefaultPresentationTemplateId));
    for (const auto& look : looks) {
        // Colours are 0xAARRGGBB, so 255 means the top byte is FF and the background is fully
        // opaque.
        EXPECT_EQ(qAlpha(look.background), 255) << look.id.toStdString();
        EXPECT_FALSE(look.description.isEmpty()) << look.id.toStdString();
    }
}

TEST(PresentationTemplates, ColoursAndLayoutsTheMiniaturesDependOn) {
    const auto& ocean = presentationTemplateById(QStringLiteral("ocean"));
    EXPECT_EQ(ocean.background, 0xFFF4F8FCu);
    EXPECT_EQ(ocean.titleColor, 0xFF103060u);
    EXPECT_EQ(ocean.layout, QStringLiteral("band"));
    const auto& glacier = presentationTemplateById(QStringLiteral("glacier"));
    EXPECT_EQ(glacier.panel, 0xFFD6ECF2u);
    EXPECT_EQ(glacier.layout, QStringLiteral("sidebar"));
    EXPECT_EQ(presentationTemplateById(QStringLiteral("forest")).layout, QStringLiteral("sidebar"));
    EXPECT_EQ(presentationTemplateById(QStringLiteral("midnight")).layout, QStringLiteral("spotlight"));
    // The cards drawing turns white only where panel and accent are one colour: coral is the
    // one look with it, and it has them equal.
    int cards = 0;
    // The count matters as much as the comparisons: with no cards look left, the loop would skip
    // every row and pass without checking anything.
    for (const auto& look : presentationTemplates()) {
        if (look.layout != u"cards") continue;
        ++cards;
        EXPECT_EQ(look.panel, look.accent) << look.id.toStdString();
        EXPECT_EQ(look.id, QStringLiteral("coral"));
    }
    EXPECT_EQ(cards, 1);
}

struct StemCase {
    const char* name;
    QString title;
    QString expected;
};
void PrintTo(const StemCase& c, std::ostream* out) { *out << c.name; }

class PresentationStem : public ::testing::TestWithParam<StemCase> {};

TEST_P(PresentationStem, KeepsAsciiWordsAndJoinsThemWithHyphens) {
    EXPECT_EQ(presentationSaveStem(GetParam().title), GetParam().expected);
}

// Characters outside the kept set go as though removed before white space is joined: "Results &
// Next" loses the "&" and its two spaces become one hyphen, while "& ! %" is left with spaces only
// and falls back to presentation. Nothing stands in for a dropped character, so "../../etc/passwd"
// closes up to etcpasswd. A Windows device name gets a trailing underscore in upper or lower case,
// and 150 letters are cut to 100.
INSTANTIATE_TEST_SUITE_P(
    Presentations, PresentationStem,
    ::testing::Values(
        StemCase{"Punctuation", QStringLiteral("Q3: Results & Next Steps!"), QStringLiteral("Q3-Results-Next-Steps")},
        StemCase{"Empty", QString(), QStringLiteral("presentation")},
        StemCase{"SymbolsOnly", QStringLiteral("  ?!&* "), QStringLiteral("presentation")},
        StemCase{"SymbolsBetweenSpaces", QStringLiteral("& ! %"), QStringLiteral("presentation")},
        StemCase{"RunsOfWhiteSpace", QStringLiteral("  Deck \t\n title  "), QStringLiteral("Deck-title")},
        StemCase{"UnderscoreAndHyphenStay", QStringLiteral("lab_meeting-2026"), QStringLiteral("lab_meeting-2026")},
        StemCase{"NonAsciiLettersGo", QStringLiteral("Caf\u00E9 d\u00E9j\u00E0 \u65E5\u672C"), QStringLiteral("Caf-dj")},
        StemCase{"DotsAndSlashesGo", QStringLiteral("../../etc/passwd"), QStringLiteral("etcpasswd")},
        StemCase{"DeviceName", QStringLiteral("CON"), QStringLiteral("CON_")},
        StemCase{"DeviceNameLowerCase", QStringLiteral("nul"), QStringLiteral("nul_")},
        StemCase{"LongTitleIsCut", QString(150, u'a'), QString(100, u'a')}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon
