/*
 * Checks how a proposed name is turned into one that can be saved as a file. The table covers the
 * rules for characters, paths, dots and reserved device names, and the tests after it cover the
 * length limit. An empty result means that nothing usable was left, and the caller has to cope
 * with it.
 */
#include "app/core/files/safe_save_name.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quillon {
namespace {

struct NameCase {
    const char* label;
    QString name;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase. It puts the label into failure output; the labels contain spaces and could not serve
// as test names.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class SafeSaveNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeSaveNameTest, GuardsTheName) { EXPECT_EQ(safeSaveName(GetParam().name), GetParam().expected); }

// The last path component is taken before dots and spaces are trimmed: "../.." leaves "..", and
// then nothing. A device name is compared without regard to case up to the first dot, ignoring
// spaces before it, and the underscore goes directly behind it: "Aux .txt" becomes "Aux_ .txt".
INSTANTIATE_TEST_SUITE_P(
    Names, SafeSaveNameTest,
    ::testing::Values(
        NameCase{"plain name kept", "qx_evidence_table_builder", "qx_evidence_table_builder"},
        NameCase{"inner spaces and extension kept", "Evidence table v2.docx", "Evidence table v2.docx"},
        NameCase{"non-ASCII letters kept", QString::fromUtf8("Résumé.pdf"), QString::fromUtf8("Résumé.pdf")},
        NameCase{"tab and newline become hyphens", "a\tb\nc", "a-b-c"},
        NameCase{"carriage return and DEL become hyphens", QStringLiteral("a\rb") + QChar(0x7F), "a-b-"},
        NameCase{"refused characters become hyphens", "a<b>c:d\"e|f?g*h", "a-b-c-d-e-f-g-h"},
        NameCase{"only dots of a parent path", "../..", ""},
        NameCase{"last of mixed separators", "a/b\\c", "c"},
        NameCase{"last component of a climbing path", "..\\..\\x/y z.csv", "y z.csv"},
        NameCase{"trailing separator leaves nothing", "folder/", ""},
        NameCase{"leading and trailing dots and spaces", " ..report.. ", "report"},
        NameCase{"trailing dots after an extension", "report.docx...", "report.docx"},
        NameCase{"device name alone", "CON", "CON_"},
        NameCase{"device name before a dot, lower case", "nul.txt", "nul_.txt"},
        NameCase{"numbered device before two extensions", "com1.tar.gz", "com1_.tar.gz"},
        NameCase{"device name before spaces and a dot", "Aux .txt", "Aux_ .txt"},
        NameCase{"LPT9 is a device", "LPT9", "LPT9_"},
        NameCase{"COM0 is no device", "COM0", "COM0"},
        NameCase{"device name inside a longer stem is no device", "CONSOLE.txt", "CONSOLE.txt"},
        NameCase{"device name behind a path", "x/prn", "prn_"},
        NameCase{"empty", "", ""},
        NameCase{"spaces only", "   ", ""}));

TEST(SafeSaveNameLengthTest, CutsTheStemTo100UnitsAndKeepsTheExtension) {
    const QString name = QString(300, u'a') + QStringLiteral(".docx");
    // The extension does not count towards the limit: 305 units go in, and the stem limit plus 5
    // come out.
    EXPECT_EQ(safeSaveName(name), QString(kMaxSaveStemUnits, u'a') + QStringLiteral(".docx"));
}

TEST(SafeSaveNameLengthTest, NeverSplitsASurrogatePairAtTheCut) {
    // U+1F600 takes units 99 and 100: cutting at 100 would keep only its high half.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString name = QString(99, u'b') + emoji + QString(200, u'c');
    // The name has no dot, so all of it counts as stem.
    const QString result = safeSaveName(name);
    EXPECT_EQ(result, QString(99, u'b'));
    EXPECT_FALSE(result.back().isHighSurrogate());
}

TEST(SafeSaveNameLengthTest, KeepsAPairThatEndsExactlyAtTheCut) {
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // Here 98 + 2 = 100, so the pair fits whole and only the tail is cut.
    const QString name = QString(98, u'b') + emoji + QString(200, u'c');
    EXPECT_EQ(safeSaveName(name), QString(98, u'b') + emoji);
}

TEST(SafeSaveNameLengthTest, ACutEndingInSpacesDropsThem) {
    // The cut at 100 leaves 97 letters and three of the four spaces, so trailing spaces have to be
    // trimmed after the cut too.
    const QString name = QString(97, u'd') + QStringLiteral("    tail");
    EXPECT_EQ(safeSaveName(name), QString(97, u'd'));
}

}  // namespace
}  // namespace quillon
