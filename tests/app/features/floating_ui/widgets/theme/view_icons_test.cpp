/*
 * Checks the icon table and the pixmaps drawn from it. A row ties an enumerator to a name and an
 * SVG resource, and the tests follow that link in both directions before they look at rendered
 * pixels for colour, size and transparency. Rendered pixmaps are kept in a cache shared by the
 * process, so the caching test empties it first and counts renders from there.
 */
#include "app/features/floating_ui/widgets/theme/icons.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QSet>
#include <QSvgRenderer>

#include <string>

namespace quillon {
namespace {

// Walks the table and goes from each row to its file and back from its name, so a wrong path, a
// broken SVG or a name used twice shows up under the icon's name.
TEST(IconsTest, EveryIconOfTheTableResolvesToAValidResource) {
    QSet<QString> paths;
    for (const IconInfo& info : Icons::all()) {
        const QString path = Icons::resourcePath(info.icon);
        const std::string name(info.name);
        EXPECT_TRUE(QFile::exists(path)) << name;
        // A pixmap first, so the resource is registered whatever order the tests run in.
        EXPECT_FALSE(Icons::pixmap(info.icon, Qt::black, 16).isNull()) << name;
        QSvgRenderer renderer(path);
        EXPECT_TRUE(renderer.isValid()) << name;
        EXPECT_EQ(Icons::fromName(info.name), info.icon) << name;
        // Compares addresses: info() must return the row in the table itself, not an equal copy.
        // The loop variable has to be a reference for this to hold.
        EXPECT_EQ(&Icons::info(info.icon), &info) << name;
        paths.insert(path);
    }
    // The set drops repeated paths, so two rows that share a file make it smaller than the table.
    EXPECT_EQ(paths.size(), static_cast<qsizetype>(Icons::all().size())) << "each icon has a file of its own";
}

TEST(IconsTest, EveryEnumeratorHasARow) {
    // The enumerators are dense from 0; the table must hold each exactly once.
    QSet<int> seen;
    for (const IconInfo& info : Icons::all()) seen.insert(static_cast<int>(info.icon));
    // The bound is the number of rows, so a repeated value leaves a gap: three rows holding 0, 1
    // and 1 fail at 2.
    for (int i = 0; i < static_cast<int>(Icons::all().size()); ++i) EXPECT_TRUE(seen.contains(i)) << i;
}

// A glyph name and what it resolves to. An `icon` of nullopt marks a name that must be refused,
// and `file` is not looked at then.
struct NameCase {
    const char* name;
    std::optional<Icon> icon;
    const char* file;
};

class IconNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(IconNameTest, GlyphNamesPickTheFilledOrTheOutlinedForm) {
    const NameCase& c = GetParam();
    EXPECT_EQ(Icons::fromName(c.name), c.icon);
    if (c.icon) {
        EXPECT_EQ(Icons::resourcePath(*c.icon), QStringLiteral(":/quillon/icons/") + QLatin1String(c.file));
    }
}

// The ending "_outlined" selects the outlined folder and is dropped from the file name, while
// "mail_outline" is a glyph name of its own in the filled folder. Lookup is case-sensitive, and
// "close_outlined" is refused rather than replaced by the filled close icon.
INSTANTIATE_TEST_SUITE_P(
    Names, IconNameTest,
    ::testing::Values(NameCase{"edit_note", Icon::editNote, "filled/edit_note.svg"},
                      NameCase{"edit_note_outlined", Icon::editNoteOutlined, "outlined/edit_note.svg"},
                      NameCase{"mail_outline", Icon::mailOutline, "filled/mail_outline.svg"},
                      NameCase{"mail_outlined", Icon::mailOutlined, "outlined/mail.svg"},
                      NameCase{"biotech_outlined", Icon::biotechOutlined, "outlined/biotech.svg"},
                      NameCase{"Close", std::nullopt, ""}, NameCase{"", std::nullopt, ""},
                      NameCase{"close_outlined", std::nullopt, ""}));

TEST(IconsTest, FilledAndOutlinedFormsAreKeptApart) {
    for (const auto& [filled, outlined] : {std::pair{Icon::description, Icon::descriptionOutlined},
                                           std::pair{Icon::groups, Icon::groupsOutlined},
                                           std::pair{Icon::mail, Icon::mailOutlined}}) {
        // Colour and size are the same on both sides, so a difference can come only from the
        // shape.
        EXPECT_NE(Icons::pixmap(filled, Qt::black, 24).toImage(), Icons::pixmap(outlined, Qt::black, 24).toImage())
            << Icons::info(filled).name;
    }
}

TEST(IconsTest, DrawsInTheGivenColourAtSizeTimesRatio) {
    const QColor red(200, 30, 40);
    const QPixmap pixmap = Icons::pixmap(Icon::close, red, 20, 2.0);
    EXPECT_EQ(pixmap.size(), QSize(40, 40));
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
    // A format without premultiplied alpha, so a pixel's colour can be compared directly with the
    // ink.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor px = image.pixelColor(x, y);
            // Skips the soft edges, where low alpha makes the stored colour inexact.
            if (px.alpha() < 250) continue;
            ++inked;
            EXPECT_EQ(px.rgb(), red.rgb()) << x << "," << y;
        }
    }
    // Without this an empty image would pass, as the loop would have compared nothing.
    EXPECT_GT(inked, 100) << "the cross is drawn";
    // Outside the artwork stays transparent (the close glyph leaves the corners empty).
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST(IconsTest, SecondRequestIsACacheHitAndOtherColoursOrSizesAreNot) {
    Icons::clearCache();
    const QColor blue(10, 20, 200);
    // The counter is read as a starting point, not assumed to be zero. One first render plus three
    // for a changed colour, size and ratio make 4; the repeated request adds none.
    const std::size_t before = Icons::renderCount();
    const QPixmap first = Icons::pixmap(Icon::search, blue, 18, 1.5);
    EXPECT_EQ(Icons::renderCount(), before + 1);
    const QPixmap again = Icons::pixmap(Icon::search, blue, 18, 1.5);
    EXPECT_EQ(Icons::renderCount(), before + 1);
    // Equal cache keys show that both pixmaps share the same contents, not merely the same look.
    EXPECT_EQ(first.cacheKey(), again.cacheKey());
    Icons::pixmap(Icon::search, Qt::red, 18, 1.5);
    Icons::pixmap(Icon::search, blue, 16, 1.5);
    Icons::pixmap(Icon::search, blue, 18, 2.0);
    EXPECT_EQ(Icons::renderCount(), before + 4);
}

TEST(IconsTest, QIconDrawsAtTheRequestedRatioAndDimsWhenDisabled) {
    const QColor ink(0, 100, 0);
    // A filled dot: its centre is fully covered, so the alpha there is the colour's.
    const QIcon icon = Icons::icon(Icon::fiberManualRecord, ink, 16);
    EXPECT_EQ(icon.pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
    const QImage normal = icon.pixmap(QSize(16, 16), 1.0).toImage();
    const QImage disabled = icon.pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage();
    EXPECT_EQ(normal.pixelColor(8, 8).alpha(), 255);
    EXPECT_EQ(normal.pixelColor(8, 8).rgb(), ink.rgb());
    // Disabled icons keep 38 % of the alpha: 255 * 0.38 = 96.9, so 96 to 98 pass.
    EXPECT_NEAR(disabled.pixelColor(8, 8).alpha(), 255 * 0.38, 1.5);
}

}  // namespace
}  // namespace quillon
