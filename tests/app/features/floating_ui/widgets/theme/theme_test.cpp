/*
 * Checks the theme layer by value and by pixel: colour roles against fixed numbers, text sizes
 * against a scale, in-between themes against the middle of their ends, and painted controls and
 * boxes against the colours they should show. The table-driven tests keep a pointer to a member or
 * a function in each row, so one body serves many roles. Colours pass from a brightness to a
 * ColorScheme, then to StateColors, and the contrast tests lay those over the surfaces they sit on
 * before measuring. The current theme is shared by the whole process, so the test that changes it
 * puts the earlier one back.
 */
#include "app/features/floating_ui/widgets/theme/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace quillon {
namespace {

// One expected colour. `role` is a pointer to a member of ColorScheme, so a new role needs only a
// new row, and `expected` is 0xAARRGGBB with the alpha in the top byte.
struct RoleCase {
    const char* name;
    Brightness brightness;
    QColor ColorScheme::*role;
    QRgb expected;
};

// Values of the tonal-spot scheme for the seed 0xFF0F766E (standard contrast).
class SeedRoleTest : public ::testing::TestWithParam<RoleCase> {};

TEST_P(SeedRoleTest, RoleColourComesFromTheSeed) {
    const RoleCase& c = GetParam();
    // Held by value, so the scheme does not depend on how long the Theme made in this expression
    // lives.
    const ColorScheme scheme = Theme::forBrightness(c.brightness).colors();
    // rgba() keeps the alpha, so a role with the right red, green and blue but not fully opaque
    // fails too. The member access binds before `.*`, so this reads scheme.*(c.role).
    EXPECT_EQ((scheme.*c.role).rgba(), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    LightAndDark, SeedRoleTest,
    ::testing::Values(RoleCase{"light primary", Brightness::light, &ColorScheme::primary, 0xFF006A63},
                      RoleCase{"light onPrimary", Brightness::light, &ColorScheme::onPrimary, 0xFFFFFFFF},
                      RoleCase{"light primaryContainer", Brightness::light, &ColorScheme::primaryContainer, 0xFF9DF2E7},
                      RoleCase{"light surface", Brightness::light, &ColorScheme::surface, 0xFFF4FBF8},
                      RoleCase{"light error", Brightness::light, &ColorScheme::error, 0xFFBA1A1A},
                      RoleCase{"dark primary", Brightness::dark, &ColorScheme::primary, 0xFF81D5CB},
                      RoleCase{"dark onPrimary", Brightness::dark, &ColorScheme::onPrimary, 0xFF003733},
                      RoleCase{"dark surface", Brightness::dark, &ColorScheme::surface, 0xFF0E1514},
                      RoleCase{"dark surfaceContainerHighest", Brightness::dark, &ColorScheme::surfaceContainerHighest,
                               0xFF303635},
                      RoleCase{"dark outlineVariant", Brightness::dark, &ColorScheme::outlineVariant, 0xFF3F4947}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Test names may not contain spaces, so "light primary" becomes "light_primary".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// The expected colours of SeedRoleTest hold for this seed alone: a new seed needs new values in
// that table as well.
TEST(ThemeTest, TheSeedIsTheTealOfTheProduct) {
    EXPECT_EQ(ColorScheme::seedColor(), 0xFF0F766Eu);
    EXPECT_EQ(Theme::forBrightness(Brightness::dark).brightness(), Brightness::dark);
}

TEST(ThemeTest, EveryRoleOfBothSchemesIsOpaqueAndTheSurfaceContainersStepAwayFromTheSurface) {
    for (const Brightness b : {Brightness::light, Brightness::dark}) {
        const ColorScheme s = ColorScheme::forBrightness(b);
        for (const QColor* role : {&s.primary, &s.onPrimary, &s.secondary, &s.tertiary, &s.error, &s.surface,
                                   &s.onSurface, &s.onSurfaceVariant, &s.outline, &s.outlineVariant, &s.shadow,
                                   &s.scrim, &s.inverseSurface, &s.onInverseSurface, &s.inversePrimary}) {
            EXPECT_TRUE(role->isValid());
            EXPECT_EQ(role->alpha(), 255);
        }
        // Light containers darken from lowest to highest; dark ones lighten.
        const int sign = b == Brightness::light ? -1 : 1;
        // Ordered from lowest to highest; the loop below compares neighbours, so the order of this
        // list is part of the check.
        const std::vector<QColor> steps = {s.surfaceContainerLowest, s.surfaceContainerLow, s.surfaceContainer,
                                           s.surfaceContainerHigh, s.surfaceContainerHighest};
        for (std::size_t i = 1; i < steps.size(); ++i) {
            // The sign turns both directions into "greater than zero": in light, a step from
            // lightness 250 to 245 gives -1 * -5 = 5. Two equal neighbours give 0 and fail, so
            // each container must be distinct from the next.
            EXPECT_GT(sign * (steps[i].lightness() - steps[i - 1].lightness()), 0) << i;
        }
    }
}

// One text role at one UI scale. `size` and `lineHeight` are the exact scaled values, while
// `pixelSize` is the whole number that reaches the font.
struct ScaleCase {
    double scale;
    TextStyle TextStyles::*role;
    double size;
    double lineHeight;
    int pixelSize;
};

class TextScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TextScaleTest, SizesFollowTheUiScale) {
    const ScaleCase& c = GetParam();
    const TextStyle style = Theme::forBrightness(Brightness::light, c.scale).text().*c.role;
    // Size and line height stay unrounded; only the font's pixel size is rounded, to the nearest
    // whole number. For labelLarge at 1.3 the size is 14 * 1.3 = 18.2 and the font gets 18;
    // bodySmall gives 15.6 and gets 16, which cutting off the fraction would miss.
    EXPECT_DOUBLE_EQ(style.size, c.size);
    EXPECT_DOUBLE_EQ(style.lineHeight, c.lineHeight);
    EXPECT_EQ(style.font().pixelSize(), c.pixelSize);
}

INSTANTIATE_TEST_SUITE_P(TypeScale, TextScaleTest,
                         ::testing::Values(ScaleCase{1.0, &TextStyles::labelLarge, 14, 20, 14},
                                           ScaleCase{1.3, &TextStyles::labelLarge, 14 * 1.3, 20 * 1.3, 18},
                                           ScaleCase{1.3, &TextStyles::bodySmall, 12 * 1.3, 16 * 1.3, 16},
                                           ScaleCase{0.9, &TextStyles::titleSmall, 14 * 0.9, 20 * 0.9, 13},
                                           ScaleCase{1.0, &TextStyles::displayLarge, 57, 64, 57},
                                           // A scale that is not a positive number is taken as 1.
                                           ScaleCase{0.0, &TextStyles::bodyMedium, 14, 20, 14},
                                           ScaleCase{-2.0, &TextStyles::bodyMedium, 14, 20, 14}));

TEST(ThemeTest, WeightsOfTheTypeScale) {
    const TextStyles text = Theme::forBrightness(Brightness::light).text();
    EXPECT_EQ(text.labelLarge.weight, 500);
    EXPECT_EQ(text.titleSmall.weight, 500);
    EXPECT_EQ(text.bodyMedium.weight, 400);
    // The style's number must also arrive in the font built from it; 500 is the value of
    // QFont::Medium.
    EXPECT_EQ(text.labelLarge.font().weight(), QFont::Medium);
}

TEST(ThemeTest, ListenersHearOnlyRealChangesOfTheCurrentTheme) {
    const Theme before = Theme::current();
    int calls = 0;
    double lastScale = 0;
    // The listener captures the two locals above by reference. The handle is declared after them
    // and is therefore destroyed before them.
    auto handle = Theme::listen([&](const Theme& t) {
        ++calls;
        lastScale = t.uiScale();
    });
    Theme::setCurrent(Theme::forBrightness(Brightness::dark, 1.3));
    // An equal theme built anew is no change: themes are compared by value, so the count stays at
    // 1.
    Theme::setCurrent(Theme::forBrightness(Brightness::dark, 1.3));
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(lastScale, 1.3);
    EXPECT_EQ(Theme::current().brightness(), Brightness::dark);
    // Puts the shared theme back for the tests that follow, and doubles as the second real change.
    // Both counts need a starting theme other than dark at 1.3, or the first setCurrent above
    // would change nothing.
    Theme::setCurrent(before);
    EXPECT_EQ(calls, 2);
}

// Samples the style sheet's look, so a sheet Qt cannot parse (which it drops silently) fails here.
TEST(ThemeTest, StyleSheetPaintsFilledButtonsAndTextFieldsInTheirRoles) {
    const Theme theme = Theme::forBrightness(Brightness::light);
    QWidget root;
    // The widget can be shown, laid out and grabbed without a window appearing on the screen.
    root.setAttribute(Qt::WA_DontShowOnScreen);
    theme.applyTo(&root);
    // Paints the root in its palette's background colour, which the corner sample and the field's
    // see-through fill are compared with.
    root.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&root);
    auto* filled = new QPushButton(QString());
    Theme::setButtonStyle(filled, ButtonStyle::filled);
    // Fixed sizes make the sample points known: {60, 20} is the centre of a 120 by 40 button, and
    // {100, 0} is the middle of the top edge of the 200 by 40 field.
    filled->setFixedSize(120, 40);
    auto* tonal = new QPushButton(QString());
    Theme::setButtonStyle(tonal, ButtonStyle::tonal);
    tonal->setFixedSize(120, 40);
    auto* field = new QLineEdit;
    field->setFixedSize(200, 40);
    layout->addWidget(filled);
    layout->addWidget(tonal);
    layout->addWidget(field);
    root.show();
    // Lets pending layout and polish events land, so the grab sees the controls in their final
    // places.
    QApplication::processEvents();
    const QImage image = root.grab().toImage();
    // Takes a point in the control's own coordinates and reads it from the root's image. The
    // mapped point is used directly as an image pixel, which holds at a device pixel ratio of 1.
    const auto at = [&](QWidget* w, QPoint p) { return image.pixelColor(w->mapTo(&root, p)); };

    const ColorScheme& c = theme.colors();
    EXPECT_EQ(at(filled, {60, 20}).rgb(), c.primary.rgb());
    EXPECT_EQ(at(tonal, {60, 20}).rgb(), c.secondaryContainer.rgb());
    // The corner is rounded away (radius 12): the surface behind shows through.
    EXPECT_EQ(at(filled, {0, 0}).rgb(), c.surface.rgb());
    // The field is the highest container at 42 % over the surface behind it, with an outline.
    const QColor fill = at(field, {100, 20});
    // Plain alpha blending of one channel. At 42 % a top of 220 over a bottom of 244 gives 244 +
    // (220 - 244) * 0.42 = 233.92; the tolerance of 2 below leaves room for the rounding in the
    // opacity and in the painting.
    const auto over = [](int top, int bottom) { return bottom + (top - bottom) * Theme::kTextFieldFillOpacity; };
    EXPECT_NEAR(fill.red(), over(c.surfaceContainerHighest.red(), c.surface.red()), 2.0);
    EXPECT_NEAR(fill.green(), over(c.surfaceContainerHighest.green(), c.surface.green()), 2.0);
    EXPECT_NEAR(fill.blue(), over(c.surfaceContainerHighest.blue(), c.surface.blue()), 2.0);
    EXPECT_NE(at(field, {100, 0}).rgb(), fill.rgb()) << "the outline is drawn";
}

// --- In-between themes of a change between light and dark ------------------------------------

// Every role of `scheme`, so a role left out of the in-between scheme shows up as unmoved.
std::vector<QColor> rolesOf(const ColorScheme& scheme) {
    ColorScheme copy = scheme;
    copy.brightness = Brightness::light;
    // The order is fixed so that two lists can be compared index by index, and a failure at "role
    // 3" means the fourth entry, onPrimaryContainer. The list is kept by hand: a role added to
    // ColorScheme is checked half-way only once it is added here.
    return {copy.primary,          copy.onPrimary,           copy.primaryContainer,     copy.onPrimaryContainer,
            copy.inversePrimary,   copy.secondary,           copy.onSecondary,          copy.secondaryContainer,
            copy.onSecondaryContainer, copy.tertiary,        copy.onTertiary,           copy.tertiaryContainer,
            copy.onTertiaryContainer,  copy.error,           copy.onError,              copy.errorContainer,
            copy.onErrorContainer, copy.surface,             copy.onSurface,            copy.surfaceDim,
            copy.surfaceBright,    copy.surfaceContainerLowest, copy.surfaceContainerLow, copy.surfaceContainer,
            copy.surfaceContainerHigh, copy.surfaceContainerHighest, copy.onSurfaceVariant, copy.surfaceTint,
            copy.inverseSurface,   copy.onInverseSurface,    copy.outline,              copy.outlineVariant,
            copy.shadow,           copy.scrim};
}

TEST(ThemeLerpTest, EveryColourRoleMovesAndTheEndsAreTheThemesThemselves) {
    const Theme light = Theme::forBrightness(Brightness::light);
    // The scale differs too, so the comparison with `dark` at the end also covers text and scale,
    // not just colours.
    const Theme dark = Theme::forBrightness(Brightness::dark, 1.5);

    // At the start every role still shows the old scheme: none is taken from the new one early.
    ColorScheme start = Theme::lerp(light, dark, 0.0).colors();
    EXPECT_EQ(start.brightness, Brightness::dark) << "an in-between theme is on its way to `to`";
    // Brightness is the one field that already belongs to the target at progress 0. Setting it
    // back lets the whole scheme be compared in one step, which covers each field that its
    // equality looks at.
    start.brightness = Brightness::light;
    EXPECT_EQ(start, light.colors());
    EXPECT_EQ(Theme::lerp(light, dark, 1.0), dark) << "the end is the target exactly";

    // Half-way, every channel of every role is the rounded middle.
    const std::vector<QColor> from = rolesOf(light.colors());
    const std::vector<QColor> to = rolesOf(dark.colors());
    const std::vector<QColor> middle = rolesOf(Theme::lerp(light, dark, 0.5).colors());
    // Stops the test here if the lists differ in length, since the loop indexes all three by the
    // same number.
    ASSERT_EQ(middle.size(), from.size());
    for (std::size_t i = 0; i < middle.size(); ++i) {
        // A sum of two whole channels can be odd, so the middle may fall on a half and either
        // neighbour passes. The red of primary goes from 0x00 to 0x81, that is 0 to 129: the
        // middle is 64.5, and 64 and 65 are both accepted.
        EXPECT_NEAR(middle[i].red(), (from[i].red() + to[i].red()) / 2.0, 0.5) << "role " << i;
        EXPECT_NEAR(middle[i].green(), (from[i].green() + to[i].green()) / 2.0, 0.5) << "role " << i;
        EXPECT_NEAR(middle[i].blue(), (from[i].blue() + to[i].blue()) / 2.0, 0.5) << "role " << i;
        EXPECT_EQ(middle[i].alpha(), 255) << "role " << i;
    }
}

// Only colours are mixed. Sizes jump to the target with the first in-between theme, so text is
// laid out anew once and not on each frame of a fade.
TEST(ThemeLerpTest, TextAndScaleAreTheTargetsAtOnce) {
    const Theme from = Theme::forBrightness(Brightness::light, 1.0);
    const Theme to = Theme::forBrightness(Brightness::dark, 1.5);
    const Theme middle = Theme::lerp(from, to, 0.25);
    EXPECT_EQ(middle.text(), to.text());
    EXPECT_DOUBLE_EQ(middle.uiScale(), 1.5);
    EXPECT_NE(middle.colors(), to.colors());
    // The derived looks come from the in-between roles.
    EXPECT_EQ(middle.palette().color(QPalette::Highlight), middle.colors().primary);
    // Text and scale already equal the target's, so a sheet that differs from the target's must
    // differ through its colours. That shows the sheet is built from the mixed roles and not
    // copied from either end.
    EXPECT_NE(middle.styleSheet(), from.styleSheet());
    EXPECT_NE(middle.styleSheet(), to.styleSheet());
}

// A progress value at or beyond the limits of the change, with the end it must settle on.
struct LerpBoundCase {
    const char* name;
    double t;
    bool landed;  // the target; else the start's colours
};

class ThemeLerpBoundTest : public ::testing::TestWithParam<LerpBoundCase> {};

// -0.5 counts as 0 and 1.5 as 1. Not-a-number needs a rule of its own, because each ordered
// comparison with it is false and it can slip through a plain range check; it must land on the
// target, so a broken progress value finishes the change.
TEST_P(ThemeLerpBoundTest, ProgressOutsideTheChangeIsClamped) {
    const Theme light = Theme::forBrightness(Brightness::light);
    const Theme dark = Theme::forBrightness(Brightness::dark);
    const Theme theme = Theme::lerp(light, dark, GetParam().t);
    if (GetParam().landed) {
        EXPECT_EQ(theme, dark);
    } else {
        // Only colours are compared with the start, as whole equality would fail: the brightness
        // is the target's from the beginning.
        EXPECT_EQ(theme.colors().primary, light.colors().primary);
        EXPECT_EQ(theme.colors().surface, light.colors().surface);
    }
}

INSTANTIATE_TEST_SUITE_P(Bounds, ThemeLerpBoundTest,
                         ::testing::Values(LerpBoundCase{"beforeTheStart", -0.5, false},
                                           LerpBoundCase{"pastTheEnd", 1.5, true},
                                           LerpBoundCase{"notANumber", std::nan(""), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThemeLerpTest, ColoursWithOpacityMixTheirAlphaToo) {
    const QColor mixed = mixColors(QColor(0, 0, 0, 0), QColor(200, 100, 50, 255), 0.5);
    // Each channel is mixed on its own, without weighting by alpha: red is 200 * 0.5 = 100, where
    // a premultiplied mix would keep 200. The alpha is 127.5, rounded up to 128.
    EXPECT_EQ(mixed, QColor(100, 50, 25, 128));
    // QColor equality also compares the colour spec, so an HSV blue returned unchanged at the end
    // would not equal the RGB blue expected here.
    EXPECT_EQ(mixColors(QColor(Qt::red), QColor::fromHsv(240, 255, 255), 1.0), QColor(0, 0, 255))
        << "colours of other specs mix in RGB";
}

// The box drawn straight as a rounded path, as small boxes are.
QImage pathBox(QSize size, double ratio, double radius, const QColor& fill, const QColor& border) {
    // The image is measured in device pixels: 200 by 120 at 1.25 becomes 250 by 150. Once the
    // ratio is set on it, the painter works in logical units again.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, so it has to be cleared before translucent colours are
    // blended into it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1.0));
    painter.setBrush(fill);
    // A pen of width 1 is centred on its outline, so the outline is moved in by 0.5 to keep the
    // border inside the box. A 40 by 30 box of radius 8 is drawn as 39 by 29 from (0.5, 0.5) with
    // radius 7.5; the outer edge of the stroke then has the full size and a radius of 8.
    painter.drawRoundedRect(QRectF(QPointF(0.5, 0.5), QSizeF(size) - QSizeF(1, 1)), radius - 0.5, radius - 0.5);
    return image;
}

// A box to draw in logical units, with the device pixel ratio of the image it goes to. PrintTo
// makes a failure show the case's name in place of its raw bytes.
struct BoxCase {
    const char* name;
    QSize size;
    double ratio;
    double radius;
    friend void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }
};

class RoundedBoxTest : public ::testing::TestWithParam<BoxCase> {};

// A large box is drawn from pieces of a small one: it must come out as the path would draw it,
// corners, edges and middle, with no seam where the pieces meet.
TEST_P(RoundedBoxTest, LargeBoxesLookLikeTheirPath) {
    const BoxCase& c = GetParam();
    // Both colours are translucent so that overlapping pieces show. Painting alpha 0xC0 (192)
    // twice gives about 239, a difference of 47 that is far beyond the limit of 8; with opaque
    // colours an overlap would go unnoticed.
    const QColor fill(0x20, 0x80, 0x70, 0xC0);
    const QColor border(0x10, 0x20, 0x30, 0x90);
    QImage drawn(c.size * c.ratio, QImage::Format_ARGB32_Premultiplied);
    drawn.setDevicePixelRatio(c.ratio);
    drawn.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&drawn);
        Theme::paintRoundedBox(painter, QRectF(QPointF(0, 0), QSizeF(c.size)), c.radius, fill, border);
    }
    const QImage expected = pathBox(c.size, c.ratio, c.radius, fill, border);
    int worst = 0;
    QPoint worstAt;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            // The largest difference among the four channels stands for the pixel, and the worst
            // pixel for the image, so a thin seam cannot be averaged away in a large box. With
            // equal differences the first pixel found, row by row, is the one reported.
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            if (d > worst) {
                worst = d;
                worstAt = {x, y};
            }
        }
    }
    EXPECT_LE(worst, 8) << "at " << worstAt.x() << "," << worstAt.y();
}

// The ratio decides whether a corner ends on a whole device pixel: a radius of 14 is 28 pixels at
// 2.0 but 17.5 at 1.25.
INSTANTIATE_TEST_SUITE_P(Table, RoundedBoxTest,
                         ::testing::Values(BoxCase{"Card", {420, 300}, 1.0, 14}, BoxCase{"Frame", {387, 91}, 1.0, 8},
                                           BoxCase{"HighDensity", {200, 120}, 2.0, 14},
                                           // Drawn as a path: too small, or at a ratio the pieces miss.
                                           BoxCase{"Small", {40, 30}, 1.0, 8},
                                           BoxCase{"FractionalRatio", {200, 120}, 1.25, 14}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every state a control shows must read against the surface it sits on, in both themes: a state
// indicator (a switch's track, border or thumb, a highlighted card's border, the focus outline)
// at 3:1 at least, and a switch's thumb against its own track as well.
struct ContrastCase {
    // `fore` is the colour that must stand out and `back` what it is drawn on. Both are plain
    // function pointers, so the lambdas in the table must not capture. A transparent `back` means
    // the control sits directly on the surface.
    const char* name;
    QColor (*fore)(const ColorScheme&, const StateColors&);
    QColor (*back)(const ColorScheme&, const StateColors&);
    friend void PrintTo(const ContrastCase& c, std::ostream* os) { *os << c.name; }
};

// Two brightnesses times nine cases make 18 tests, and each of them measures against two surfaces.
class StateContrastTest : public ::testing::TestWithParam<std::tuple<Brightness, ContrastCase>> {};

TEST_P(StateContrastTest, StateColourStandsOutFromItsSurface) {
    constexpr double kMinContrast = 3.0;
    const auto& [brightness, c] = GetParam();
    const ColorScheme scheme = ColorScheme::forBrightness(brightness);
    const StateColors states = StateColors::forScheme(scheme);
    // Controls sit on the panel or on a card; the lower of the two contrasts counts.
    for (const QColor& surface : {scheme.surface, scheme.surfaceContainerLow}) {
        // Flattens the backdrop to an opaque colour first; a transparent one comes out as the
        // surface itself.
        const QColor back = compositeOver(c.back(scheme, states), surface);
        // The flattened backdrop is passed twice: as the colour to compare with, and as the base a
        // translucent foreground is blended over. Blending over the bare surface would measure a
        // thumb as if its track were not there.
        EXPECT_GE(contrastRatio(c.fore(scheme, states), back, back), kMinContrast)
            << c.name << " on " << qPrintable(surface.name());
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothThemes, StateContrastTest,
    ::testing::Combine(
        ::testing::Values(Brightness::light, Brightness::dark),
        ::testing::Values(
            ContrastCase{"SwitchOnTrack", [](const ColorScheme&, const StateColors& t) { return t.switchOnTrack; },
                         [](const ColorScheme&, const StateColors&) { return QColor(Qt::transparent); }},
            ContrastCase{"SwitchOnThumbOnItsTrack", [](const ColorScheme&, const StateColors& t) { return t.switchOnThumb; },
                         [](const ColorScheme&, const StateColors& t) { return t.switchOnTrack; }},
            ContrastCase{"SwitchOffBorder", [](const ColorScheme&, const StateColors& t) { return t.switchOffBorder; },
                         [](const ColorScheme&, const StateColors&) { return QColor(Qt::transparent); }},
            ContrastCase{"SwitchOffThumbOnItsTrack", [](const ColorScheme&, const StateColors& t) { return t.switchOffThumb; },
                         [](const ColorScheme&, const StateColors& t) { return t.switchOffTrack; }},
            ContrastCase{"DisabledOnTrack", [](const ColorScheme&, const StateColors& t) { return t.switchDisabledOnTrack; },
                         [](const ColorScheme&, const StateColors&) { return QColor(Qt::transparent); }},
            ContrastCase{"DisabledOnThumbOnItsTrack",
                         [](const ColorScheme&, const StateColors& t) { return t.switchDisabledOnThumb; },
                         [](const ColorScheme&, const StateColors& t) { return t.switchDisabledOnTrack; }},
            ContrastCase{"DisabledOffBorder", [](const ColorScheme&, const StateColors& t) { return t.switchDisabledOffBorder; },
                         [](const ColorScheme&, const StateColors&) { return QColor(Qt::transparent); }},
            ContrastCase{"DisabledOffThumb", [](const ColorScheme&, const StateColors& t) { return t.switchDisabledOffThumb; },
                         [](const ColorScheme&, const StateColors&) { return QColor(Qt::transparent); }},
            ContrastCase{"FocusOutline", [](const ColorScheme& s, const StateColors&) { return s.primary; },
                         [](const ColorScheme&, const StateColors&) { return QColor(Qt::transparent); }})),
    [](const auto& info) {
        // The std::string is needed because two C strings cannot be joined with `+`. A name comes
        // out as "LightSwitchOnTrack".
        return std::string(std::get<0>(info.param) == Brightness::light ? "Light" : "Dark") + std::get<1>(info.param).name;
    });

// The dark primary container is close to the dark surface: a highlighted card is told apart by a
// border in the primary colour there. In the light theme its fill does that.
TEST(StateColorsTest, AHighlightedCardReadsApartFromAPlainOneInBothThemes) {
    const ColorScheme dark = ColorScheme::forBrightness(Brightness::dark);
    const StateColors darkStates = StateColors::forScheme(dark);
    const QColor card = compositeOver(dark.surfaceContainerLow, dark.surface);
    // The border is measured against the plain card's colour, at the same limit of 3:1 that
    // StateContrastTest uses.
    EXPECT_GE(contrastRatio(darkStates.highlightedCardBorder, card, card), 3.0);

    const ColorScheme light = ColorScheme::forBrightness(Brightness::light);
    const StateColors lightStates = StateColors::forScheme(light);
    const QColor plain = compositeOver(light.surfaceContainerLow, light.surface);
    const QColor highlighted = compositeOver(lightStates.highlightedCardFill, light.surface);
    // The fills are compared after blending, since two translucent colours may differ in value and
    // still look the same on the surface. The border is equal to a plain card's, which leaves the
    // fill as the only mark.
    EXPECT_NE(plain, highlighted);
    EXPECT_EQ(lightStates.highlightedCardBorder, lightStates.cardBorder);
}

// Inline code keeps black at 0x1F on the light surface; on the dark one its light counterpart,
// which shows there as much as the black does on light.
TEST(StateColorsTest, InlineCodeBackgroundShowsOnBothSurfaces) {
    const ColorScheme light = ColorScheme::forBrightness(Brightness::light);
    const ColorScheme dark = ColorScheme::forBrightness(Brightness::dark);
    EXPECT_EQ(StateColors::forScheme(light).inlineCodeBackground, QColor(0, 0, 0, 0x1F));
    const QColor darkMark = StateColors::forScheme(dark).inlineCodeBackground;
    // Both marks have the same alpha, 0x1F of 0xFF or about 12 %, so they differ only in the ink
    // that is laid over the surface.
    EXPECT_EQ(darkMark.alpha(), 0x1F);
    const double onLight = contrastRatio(QColor(0, 0, 0, 0x1F), light.surface, light.surface);
    const double onDark = contrastRatio(darkMark, dark.surface, dark.surface);
    EXPECT_GT(onDark, 1.1);
    // Two limits apply: a floor of 1.1 in any case, and four fifths of what the light theme
    // reaches. A ratio of 1.5 on light would ask for more than 1.2 on dark.
    EXPECT_GT(onDark, onLight * 0.8);
}

// The scrim behind an in-panel dialog dims the dark panel visibly too.
TEST(StateColorsTest, TheDarkScrimIsDenserThanTheLightOne) {
    const StateColors light = StateColors::forScheme(ColorScheme::forBrightness(Brightness::light));
    const StateColors dark = StateColors::forScheme(ColorScheme::forBrightness(Brightness::dark));
    // Alpha is compared with a tolerance because 8-bit storage moves in steps of 1/255, about
    // 0.004.
    EXPECT_NEAR(light.scrim.alphaF(), 0.4, 0.01);
    EXPECT_GT(dark.scrim.alphaF(), light.scrim.alphaF());
}

TEST(StateColorsTest, ContrastRatioMatchesTheKnownExtremes) {
    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance, so black on white
    // gives 1.05 / 0.05 = 21, and two equal colours give 1 whatever the base is. Alpha 128 over
    // white leaves a grey of 127 with a luminance near 0.21, hence about 4.0, inside the range
    // allowed below.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white, Qt::white), 21.0, 1e-6);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white, Qt::black), 1.0, 1e-6);
    // A half-transparent black over white is a mid grey.
    EXPECT_NEAR(contrastRatio(QColor(0, 0, 0, 128), Qt::white, Qt::white), 3.9, 0.2);
}

}  // namespace
}  // namespace quillon
