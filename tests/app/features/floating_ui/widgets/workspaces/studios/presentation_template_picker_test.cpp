// The slide-look picker and its miniatures: the grid's shape, what is selected and said under
// it, taps when enabled and not, the card's transition, and the pixels each layout draws.
#include "app/features/documents/presentation_template_look.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_template_card.h"
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_template_picker.h"
#include "app/features/floating_ui/widgets/workspaces/studios/presentation_template_preview.h"
#include "tests/support/qt_test_support.h"
#include "tools/backend/files/pptx_writer.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace quillon::test {
namespace {

// Builds real picker, card and preview widgets and checks what a user would see of them. The
// picker tests share a fixture that starts on "ocean" and records every reported tap; they change
// state through `select`, which plays the owner, then read back card geometry, marks, caption and
// colours. The preview tests need no window: they render a miniature into an image and compare
// single pixels with the colours of its look. The last test ties those colours to the ones the
// deck writer holds for the same ids.
constexpr int kPickerWidth = 344;

class PickerTest : public ::testing::Test {
protected:
    // No layout manages the host, so the picker is sized by hand to the height it asks for at this
    // width. The window must be exposed before clicks and fades are tested; a failed assertion
    // here makes GoogleTest skip the test body.
    void SetUp() override {
        host = std::make_unique<QWidget>();
        host->resize(kPickerWidth, 300);
        picker = new PresentationTemplatePicker(
            {.selectedId = QStringLiteral("ocean"), .onSelected = [this](const QString& id) { taps.push_back(id); }},
            host.get());
        picker->setGeometry(0, 0, kPickerWidth, picker->heightForWidth(kPickerWidth));
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    // Hands the picker a complete set of fields, as its owner would after a change. The callback
    // is passed again each time, so taps keep landing in `taps` after the update.
    void select(const QString& id, bool enabled = true) {
        picker->apply({.selectedId = id,
                       .onSelected = [this](const QString& chosen) { taps.push_back(chosen); },
                       .enabled = enabled});
    }

    // Collects ids in grid order instead of returning the first match, so a missing mark shows as
    // an empty list and a double mark as two entries.
    std::vector<QString> selectedIds() const {
        std::vector<QString> out;
        for (const PresentationTemplateCard* card : picker->cards()) {
            if (card->fields().selected) out.push_back(card->fields().look.id);
        }
        return out;
    }

    std::unique_ptr<QWidget> host;
    // Owned by `host` through Qt's parent link, so it must not be deleted here.
    PresentationTemplatePicker* picker = nullptr;
    // Reported ids in tap order, repeats included.
    std::vector<QString> taps;
};

TEST_F(PickerTest, TenCardsFivePerRowFourApartAtTheCellRatio) {
    const auto& cards = picker->cards();
    // Must stop the test on failure, because the fixed indexes 4, 5 and 9 below rely on ten cards.
    ASSERT_EQ(cards.size(), 10u);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // Grid order must equal catalogue order; the tap tests also depend on it when they address
        // a look by its index.
        EXPECT_EQ(cards[i]->fields().look.id, presentationTemplates()[i].id);
        const QRect box = cards[i]->geometry();
        // The tolerance absorbs whole-pixel rounding: four gaps of 4 leave 328 of the 344 pixels,
        // or 65.6 for each of five cards.
        EXPECT_NEAR(box.width() / static_cast<double>(box.height()), PresentationTemplatePicker::kCellAspect, 0.05)
            << i;
        // Cards 0 and 5 start a row and have no left neighbour. QRect::right() is the last pixel
        // inside the card, hence the extra minus one: a card ending at 64 and the next starting at
        // 69 are 4 apart.
        if (i % 5 != 0) {
            EXPECT_EQ(box.left() - cards[i - 1]->geometry().right() - 1, 4) << i;
        }
    }
    EXPECT_EQ(cards[5]->geometry().left(), 0);
    EXPECT_EQ(cards[5]->geometry().top() - cards[0]->geometry().bottom() - 1, 4);
    EXPECT_EQ(cards[4]->geometry().right(), kPickerWidth - 1);
    // The caption sits 4 under the grid, and the picker is as tall as both.
    EXPECT_EQ(picker->caption()->geometry().top() - cards[9]->geometry().bottom() - 1, 4);
    EXPECT_EQ(picker->heightForWidth(kPickerWidth), picker->caption()->geometry().bottom() + 1);
}

// Here a real layout decides the height, unlike in the fixture, so this covers the
// height-for-width negotiation, once at normal scale and once with the theme enlarged to 1.3.
TEST(PickerLayout, InAColumnItTakesTheHeightItsWidthNeedsAndShowsTheCaption) {
    for (const double scale : {1.0, 1.3}) {
        // The current theme is global state, so it is kept here and put back at the end of each
        // pass, or later tests would run at the wrong scale.
        const Theme before = Theme::current();
        Theme::setCurrent(Theme::forBrightness(Brightness::dark, scale));
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(12, 12, 12, 12);
        auto* picker = new PresentationTemplatePicker({.selectedId = QStringLiteral("midnight"), .enabled = false}, &host);
        column->addWidget(picker);
        // The stretch takes the spare height of the column. Without it the picker could be given
        // more than it asked for, and the height comparison below would say nothing about its own
        // size.
        column->addStretch(1);
        host.resize(494, 400);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // Lets pending layout events run, so the geometry read next is the settled one.
        processEventsFor(std::chrono::milliseconds(20));
        EXPECT_EQ(picker->height(), picker->heightForWidth(picker->width())) << scale;
        EXPECT_TRUE(picker->caption()->isVisible());
        EXPECT_GT(picker->caption()->height(), 0) << scale;
        EXPECT_LE(picker->caption()->geometry().bottom(), picker->height() - 1) << scale;
        // Joining the lines as displayed must give back the whole caption, which proves that it
        // was wrapped and not cut short.
        EXPECT_EQ(picker->caption()->displayedLines().join(u' '), picker->captionText()) << scale;
        Theme::setCurrent(before);
    }
}

// One selected id with the marks and caption it must lead to. `selected` is empty for an id that
// matches no card.
struct SelectionCase {
    const char* name;
    QString selectedId;
    std::vector<QString> selected;
    QString caption;
};
// GoogleTest finds this overload by argument lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.name; }

// Takes the parameter through WithParamInterface because the fixture already derives from Test;
// TestWithParam would add a second Test base.
class PickerSelection : public PickerTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(PickerSelection, MarksTheExactIdAndCaptionsItsLook) {
    const SelectionCase& c = GetParam();
    select(c.selectedId);
    EXPECT_EQ(selectedIds(), c.selected);
    EXPECT_EQ(picker->caption()->text(), c.caption);
    for (const PresentationTemplateCard* card : picker->cards()) {
        // Only the weight may tell a marked name from the others; the size checked below stays at
        // 10 for both.
        EXPECT_EQ(card->nameLabel()->effectiveStyle().weight, card->fields().selected ? 700 : 500);
        EXPECT_DOUBLE_EQ(card->nameLabel()->effectiveStyle().size, 10.0);
    }
}

// The last two cases separate the mark from the caption: an unknown id marks no card, yet the
// caption falls back to Ocean. "Ocean" with a capital counts as unknown, so ids are compared
// case-sensitively.
INSTANTIATE_TEST_SUITE_P(
    Picker, PickerSelection,
    ::testing::Values(SelectionCase{"Forest", QStringLiteral("forest"), {QStringLiteral("forest")},
                                    QStringLiteral("Forest \u2014 Deep green panel beside the content.")},
                      SelectionCase{"Glacier", QStringLiteral("glacier"), {QStringLiteral("glacier")},
                                    QStringLiteral("Glacier \u2014 Ice-blue rail and open white space.")},
                      SelectionCase{"UnknownMarksNoneAndCaptionsOcean", QStringLiteral("neon"), {},
                                    QStringLiteral("Ocean \u2014 Blue band across a light briefing slide.")},
                      SelectionCase{"CapitalisedIsUnknown", QStringLiteral("Ocean"), {},
                                    QStringLiteral("Ocean \u2014 Blue band across a light briefing slide.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickerTest, ATapReportsTheLookAndTheSelectedOneAgain) {
    QTest::mouseClick(picker->cards()[3], Qt::LeftButton);
    EXPECT_EQ(taps, (std::vector<QString>{QStringLiteral("midnight")}));
    // The picker keeps no choice of its own: only the owner's apply moves the mark.
    EXPECT_EQ(selectedIds(), (std::vector<QString>{QStringLiteral("ocean")}));
    // Plays the owner accepting the tap. The second click then lands on the card already marked
    // and must still be reported, so the list grows to two equal ids.
    select(QStringLiteral("midnight"));
    QTest::mouseClick(picker->cards()[3], Qt::LeftButton);
    EXPECT_EQ(taps, (std::vector<QString>{QStringLiteral("midnight"), QStringLiteral("midnight")}));
}

TEST_F(PickerTest, DisabledCardsIgnoreTapsAndKeepTheHighlight) {
    select(QStringLiteral("coral"), false);
    for (PresentationTemplateCard* card : picker->cards()) {
        EXPECT_FALSE(card->isTappable());
        // The click is sent to each card, the marked one included, so one card that still reacted
        // would leave an entry in `taps`.
        QTest::mouseClick(card, Qt::LeftButton);
    }
    EXPECT_TRUE(taps.empty());
    EXPECT_EQ(selectedIds(), (std::vector<QString>{QStringLiteral("coral")}));
    const PresentationTemplateCard* coral = picker->cards()[7];
    // Compares the target colours, not the shown ones, because the shown ones may still be fading
    // right after `select`.
    EXPECT_EQ(coral->targetFill(), withOpacity(Theme::current().colors().primaryContainer, 0.55));
    EXPECT_EQ(coral->targetBorder(), Theme::current().colors().primary);
}

// Follows one card gaining the mark and one losing it. Targets change at once with the new
// selection, while the shown colours travel towards them over time.
TEST_F(PickerTest, ANewSelectionFadesBothCardsToTheirColours) {
    PresentationTemplateCard* ocean = picker->cards()[0];
    PresentationTemplateCard* slate = picker->cards()[1];
    const ColorScheme& c = Theme::current().colors();
    EXPECT_EQ(ocean->shownFill(), withOpacity(c.primaryContainer, 0.55));
    select(QStringLiteral("slate"));
    // Mid-fade at first; settled on the new colours once the transition ran.
    EXPECT_NE(slate->shownBorder(), c.primary);
    // Each wait watches one colour of its card, the border for slate and the fill for ocean. The
    // checks after them also read the other colour, so fill and border are expected to have
    // arrived together.
    ASSERT_TRUE(waitUntil([&] { return slate->shownBorder() == slate->targetBorder(); }));
    ASSERT_TRUE(waitUntil([&] { return ocean->shownFill() == ocean->targetFill(); }));
    EXPECT_EQ(slate->shownFill(), withOpacity(c.primaryContainer, 0.55));
    EXPECT_EQ(ocean->shownFill(), c.surface);
    EXPECT_EQ(ocean->shownBorder(), withOpacity(c.outlineVariant, 0.70));
}

// --- The miniatures ----------------------------------------------------------------------------

// The preview drawn at twice the canvas size into a transparent image, as the card draws it.
QImage drawn(const QString& id) {
    PresentationTemplatePreview preview(presentationTemplateById(id));
    // Two pixels per canvas unit, so canvas point (x, y) is found at pixel (2x, 2y).
    preview.resize(240, 136);
    QImage image(240, 136, QImage::Format_ARGB32_Premultiplied);
    // A transparent start makes unpainted pixels recognisable, which the corner checks rely on.
    image.fill(Qt::transparent);
    // Empty flags drop Qt's default of painting the window background first; that would fill the
    // corners the preview leaves clear. The widget need not be shown to be rendered.
    preview.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// Lets a pixel case name a colour by its part in the look instead of repeating its value. `white`
// is the one entry that does not come from the look.
enum class Role { background, titleColor, accent, panel, muted, white };

QRgb colourOf(const PresentationTemplateLook& look, Role role) {
    switch (role) {
    case Role::background: return look.background;
    case Role::titleColor: return look.titleColor;
    case Role::accent: return look.accent;
    case Role::panel: return look.panel;
    case Role::muted: return look.muted;
    case Role::white: return 0xFFFFFFFF;
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new role is not handled.
    return 0;
}

struct PixelCase {
    const char* name;
    QString id;
    // A point of the 120 × 68 canvas and the colour drawn there.
    double x;
    double y;
    Role role;
};
void PrintTo(const PixelCase& c, std::ostream* out) { *out << c.name; }

class PreviewPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PreviewPixels, EachLayoutDrawsItsShapesInTheLooksColours) {
    const PixelCase& c = GetParam();
    const QImage image = drawn(c.id);
    // Half units are allowed in the cases to hit thin shapes: y 30.5 becomes pixel row 61.
    const QRgb pixel = image.pixel(static_cast<int>(std::lround(c.x * 2)), static_cast<int>(std::lround(c.y * 2)));
    const QRgb expected = colourOf(presentationTemplateById(c.id), c.role);
    // Compared as #AARRGGBB text, so a failure prints readable colours and a difference in alpha
    // counts too.
    EXPECT_EQ(QColor::fromRgba(pixel).name(QColor::HexArgb).toStdString(),
              QColor::fromRgba(expected).name(QColor::HexArgb).toStdString());
}

// Points are chosen inside shapes and also in the gaps beside them. Canvas point (12, 50) is panel
// in forest but background in midnight, which tells the strip layout from the default one; linen's
// point at x 18 must be background between the dots at 12 and 36.
INSTANTIATE_TEST_SUITE_P(
    Preview, PreviewPixels,
    ::testing::Values(
        PixelCase{"ForestStrip", QStringLiteral("forest"), 12, 50, Role::panel},
        PixelCase{"ForestTitleBesideTheStrip", QStringLiteral("forest"), 40, 14, Role::titleColor},
        PixelCase{"ForestMutedLine", QStringLiteral("forest"), 40, 30.5, Role::muted},
        PixelCase{"ForestOpenSpace", QStringLiteral("forest"), 100, 50, Role::background},
        PixelCase{"GlacierStrip", QStringLiteral("glacier"), 12, 50, Role::panel},
        PixelCase{"GlacierTitleBesideTheStrip", QStringLiteral("glacier"), 40, 14, Role::titleColor},
        PixelCase{"HarborBlock", QStringLiteral("harbor"), 30, 30, Role::panel},
        PixelCase{"HarborGoldLine", QStringLiteral("harbor"), 30, 66.5, Role::accent},
        PixelCase{"HarborTitle", QStringLiteral("harbor"), 60, 14, Role::titleColor},
        PixelCase{"OceanTopBand", QStringLiteral("ocean"), 60, 2.5, Role::accent},
        PixelCase{"OceanMiddleBand", QStringLiteral("ocean"), 60, 36, Role::accent},
        PixelCase{"OceanBetweenBands", QStringLiteral("ocean"), 60, 16, Role::background},
        PixelCase{"SlateRule", QStringLiteral("slate"), 15, 15.5, Role::accent},
        PixelCase{"SlateTitle", QStringLiteral("slate"), 50, 27, Role::titleColor},
        PixelCase{"LinenFirstDot", QStringLiteral("linen"), 12, 56, Role::accent},
        PixelCase{"LinenThirdDot", QStringLiteral("linen"), 36, 56, Role::accent},
        PixelCase{"LinenBetweenDots", QStringLiteral("linen"), 18, 56, Role::background},
        PixelCase{"AuroraCard", QStringLiteral("aurora"), 100, 50, Role::panel},
        PixelCase{"AuroraMargin", QStringLiteral("aurora"), 3, 34, Role::background},
        PixelCase{"AuroraTitle", QStringLiteral("aurora"), 40, 25, Role::titleColor},
        PixelCase{"CoralWhiteCard", QStringLiteral("coral"), 60, 10, Role::white},
        PixelCase{"CoralThirdCard", QStringLiteral("coral"), 60, 46, Role::white},
        PixelCase{"CoralCardDot", QStringLiteral("coral"), 12, 15, Role::accent},
        PixelCase{"CoralBetweenCards", QStringLiteral("coral"), 60, 24, Role::background},
        PixelCase{"InkRule", QStringLiteral("ink"), 15, 25, Role::accent},
        PixelCase{"InkTitle", QStringLiteral("ink"), 50, 34, Role::titleColor},
        PixelCase{"MidnightDefaultRule", QStringLiteral("midnight"), 40, 9.5, Role::accent},
        PixelCase{"MidnightDefaultTitle", QStringLiteral("midnight"), 60, 21, Role::titleColor},
        PixelCase{"MidnightNoStrip", QStringLiteral("midnight"), 12, 50, Role::background}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewCanvas, EveryLookFillsItsBackgroundAndClipsItsCorners) {
    for (const PresentationTemplateLook& look : presentationTemplates()) {
        const QImage image = drawn(look.id);
        // Pixel (232, 128) is canvas point (116, 64), close to the bottom right corner but inside
        // its rounding, where no layout may draw a shape.
        EXPECT_EQ(image.pixel(232, 128), look.background) << look.id.toStdString();
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << look.id.toStdString();
        EXPECT_EQ(qAlpha(image.pixel(239, 135)), 0) << look.id.toStdString();
    }
}

TEST(PreviewCanvas, MiniCardsKeepAPanelColourThatDiffersFromTheAccent) {
    PresentationTemplateLook look = presentationTemplateById(QStringLiteral("coral"));
    // Changes a copy, leaving the catalogue's coral as it is. With its own colours coral draws
    // white cards; with this panel colour the cards must take it.
    look.panel = 0xFF224466;
    PresentationTemplatePreview preview(look);
    preview.resize(240, 136);
    QImage image(240, 136, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    preview.render(&image);
    // Canvas point (60, 10), inside the first card, and below it (12, 15), on that card's dot,
    // which must stay in the accent.
    EXPECT_EQ(image.pixel(120, 20), look.panel);
    EXPECT_EQ(image.pixel(24, 30), look.accent);
}

TEST(PreviewCanvas, StretchesNonUniformly) {
    // A wide, flat preview still puts forest's strip over the left 26 of 120 units.
    PresentationTemplatePreview preview(presentationTemplateById(QStringLiteral("forest")));
    // Four pixels per unit across but one down, so the strip must end at pixel 104. Pixel 100 is
    // unit 25, still inside, and pixel 108 is unit 27, just past it. Scaling both axes alike would
    // move that edge.
    preview.resize(480, 68);
    QImage image(480, 68, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    preview.render(&image);
    const QRgb panel = presentationTemplateById(QStringLiteral("forest")).panel;
    EXPECT_EQ(image.pixel(100, 34), panel);
    EXPECT_NE(image.pixel(108, 60), panel);
}

TEST(PreviewCanvas, TheStandInDrawsEveryLookInTheColoursOfItsMiniature) {
    // Turns a colour into the form the deck writer stores: 0xFF224466 gives "#224466", then
    // "224466". Alpha is dropped and letters are upper case, as the comparison is by text.
    const auto hex = [](QRgb colour) { return QColor::fromRgb(colour).name().mid(1).toUpper().toStdString(); };
    for (const PresentationTemplateLook& look : presentationTemplates()) {
        const backend::DeckLook* deck = backend::deckLook(look.id);
        // Must stop the test here, since the pointer is dereferenced below.
        ASSERT_NE(deck, nullptr) << look.id.toStdString();
        EXPECT_EQ(deck->name, look.name);
        EXPECT_EQ(deck->background.toStdString(), hex(look.background)) << look.id.toStdString();
        EXPECT_EQ(deck->title.toStdString(), hex(look.titleColor)) << look.id.toStdString();
        EXPECT_EQ(deck->accent.toStdString(), hex(look.accent)) << look.id.toStdString();
    }
}

}  // namespace
}  // namespace quillon::test
