// The PowerPoint writer: the slides an outline gives, and decks read back by the reader script's
// package check (content types, relationships) with their titles, bullets, backgrounds and theme.
#include "tests/support/document_reader.h"
#include "tools/backend/files/pptx_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon::backend {
namespace {

using quillon::test::readDocumentFile;

// Checks the way from an outline to a PowerPoint deck in two stages. First outlineSlides() turns
// marked-up text into slides, compared here by title and then by their bullets and other lines.
// Then pptxBytes() joins a deck title, those slides and a look into a file, which is saved, read
// back by a reader and compared as JSON. A look is found by its id and sets the theme name and the
// background of the slides.
std::vector<std::string> titlesOf(const std::vector<DeckSlide>& slides) {
    std::vector<std::string> out;
    for (const DeckSlide& slide : slides) out.push_back(slide.title.toStdString());
    return out;
}

struct OutlineCase {
    const char* name;
    QString outline;
    std::vector<std::string> titles;
};
// gtest calls this to print a parameter, so a failure shows the case's name instead of the raw
// bytes of the struct.
void PrintTo(const OutlineCase& c, std::ostream* out) { *out << c.name; }

class OutlineSlides : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineSlides, HeadingsOrElseBlocksMakeTheSlides) {
    EXPECT_EQ(titlesOf(outlineSlides(GetParam().outline)), GetParam().titles);
}

// Headings of level 2 make the slides; text before the first one and "### Sub" make none. Without
// such headings the blocks between blank lines do, a line of spaces counting as blank: "First
// block" and "- Second block" give two slides, titled by their first lines without the dash. "#
// Deck" alone gives no slide. The case names become part of the test names, so they may hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Pptx, OutlineSlides,
    ::testing::Values(
        OutlineCase{"Headings", QStringLiteral("# Deck\n\nIntro line\n\n## One\n- a\n\n## Two\n### Sub\n- b"), {"One", "Two"}},
        OutlineCase{"IndentedHeading", QStringLiteral("  ## Spaced  \n- x"), {"Spaced"}},
        OutlineCase{"BlocksWithoutHeadings", QStringLiteral("# Deck\n\nFirst block\n- a\n\n  \n\n- Second block\nmore"),
                    {"First block", "Second block"}},
        OutlineCase{"DeckTitleOnly", QStringLiteral("# Deck"), {}},
        OutlineCase{"Empty", QString(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutlineSlidesContent, BulletsAndOtherLinesAreKeptApart) {
    const std::vector<DeckSlide> slides =
        outlineSlides(QStringLiteral("## Methods\n- forty students\n* two sites\nNotes: say the dates\n### Detail"));
    ASSERT_EQ(slides.size(), 1u);
    // Both "-" and "*" mark a bullet. The remaining lines go to the paragraphs, where "### Detail"
    // loses its marker.
    EXPECT_EQ(slides[0].points, (QStringList{QStringLiteral("forty students"), QStringLiteral("two sites")}));
    EXPECT_EQ(slides[0].paragraphs, (QStringList{QStringLiteral("Notes: say the dates"), QStringLiteral("Detail")}));
}

class PptxWriterTest : public ::testing::Test {
protected:
    // Each call writes to the same path, and opening with WriteOnly empties the file first, so a
    // longer earlier deck leaves nothing behind.
    Json readBack(const QByteArray& bytes) {
        const QString path = folder.filePath(QStringLiteral("deck.pptx"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        return readDocumentFile(path);
    }

    QTemporaryDir folder;
};

TEST_F(PptxWriterTest, ADeckIsATitleSlideAndOneSlidePerHeadingInTheLook) {
    const DeckLook* look = deckLook(QStringLiteral("forest"));
    ASSERT_NE(look, nullptr);
    const QString outline = QStringLiteral("# Sleep\n\n## Why sleep & <memory>\n- recall rose\n- naps \u2014 less\n\n"
                                           "## Next\nNotes: older adults");
    // The title holds quotes and a control character that XML can't carry; the quotes must come
    // back and U+0007 must be gone.
    const Json deck = readBack(pptxBytes(QStringLiteral("Sleep \"study\" \u65E5\u0007"), outlineSlides(outline), *look));
    EXPECT_EQ(deck.value("kind", ""), "pptx");
    EXPECT_EQ(deck.value("title", ""), "Sleep \"study\" \u65E5");
    EXPECT_EQ(deck.value("theme", ""), "Forest");
    EXPECT_EQ(deck.value("masters", 0), 1);
    EXPECT_EQ(deck.value("layouts", 0), 1);
    const Json slides = deck.value("slides", Json::array());
    // One title slide and one for each of the two "##" headings. "# Sleep" adds none: the text of
    // the title slide is the title passed in.
    ASSERT_EQ(slides.size(), 3u);
    EXPECT_EQ(slides[0].value("title", ""), "Sleep \"study\" \u65E5");
    EXPECT_EQ(slides[1].value("title", ""), "Why sleep & <memory>");
    EXPECT_EQ(slides[1].value("texts", Json::array()), Json::array({"recall rose", "naps \u2014 less"}));
    EXPECT_EQ(slides[2].value("title", ""), "Next");
    EXPECT_EQ(slides[2].value("texts", Json::array()), Json::array({"Notes: older adults"}));
    for (const Json& slide : slides) EXPECT_EQ(slide.value("background", ""), "F7FAF6");
}

TEST_F(PptxWriterTest, EveryLookGivesAReadableDeckWithItsOwnBackground) {
    ASSERT_EQ(deckLooks().size(), 10u);
    for (const DeckLook& look : deckLooks()) {
        // With no outline slides a deck still has its title slide, hence the single slide expected
        // below.
        const Json deck = readBack(pptxBytes(QStringLiteral("T"), {}, look));
        EXPECT_EQ(deck.value("theme", ""), look.name.toStdString());
        ASSERT_EQ(deck.value("slides", Json::array()).size(), 1u) << look.id.toStdString();
        EXPECT_EQ(deck["slides"][0].value("background", ""), look.background.toStdString());
    }
    // An unknown id gives null and not some default look, so callers have to check the pointer.
    EXPECT_EQ(deckLook(QStringLiteral("Ocean")), nullptr);
    EXPECT_EQ(deckLook(QString()), nullptr);
}

}  // namespace
}  // namespace quillon::backend
