/*
 * Covers the arithmetic behind the panel's size, the reading of preset and theme names, and the
 * limits on the UI scale. A panel size comes from a base, a preset or custom size, and a work area
 * that caps it; unknown names and out-of-range scales fall back to a usable value instead of
 * failing. The last test carries extreme scales through FloatingMetrics to show that the limits
 * hold there too.
 */
#include "app/features/preferences/ui_preferences.h"

#include "app/features/floating_ui/models/floating_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace quillon {
namespace {

struct SizeCase {
    const char* name;
    QSizeF base;
    std::optional<QSizeF> custom;
    PanelSizePreset preset;
    std::optional<QSizeF> workArea;
    QSizeF expected;
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

class ResolveWorkspaceSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ResolveWorkspaceSizeTest, AppliesPresetOrCustomSizeWithinTheWorkArea) {
    const auto& c = GetParam();
    const QSizeF size = resolveWorkspaceSize(c.base, c.custom, c.preset, c.workArea);
    // Compared within a few units in the last place, since products such as 921.6 have no exact
    // binary form.
    EXPECT_DOUBLE_EQ(size.width(), c.expected.width());
    EXPECT_DOUBLE_EQ(size.height(), c.expected.height());
}

// A preset can only raise the base, and the cap lowers a preset's size no further than the base.
// Width is capped at 0.72 of the work area and height at 0.82: for 1280 x 720 that is 921.6 x
// 590.4. For 800 x 600 it is 576 x 492, but 492 is under the base height of 560, so 560 stays. A
// custom size replaces the preset and may be below the base, as 200 x 300 shows.
INSTANTIATE_TEST_SUITE_P(
    Table, ResolveWorkspaceSizeTest,
    ::testing::Values(
        SizeCase{"ComfortableRaisesTheBase", {320, 560}, std::nullopt, PanelSizePreset::comfortable,
                 QSizeF(1920, 1040), {520, 720}},
        SizeCase{"WideCappedByASmallWorkArea", {320, 560}, std::nullopt, PanelSizePreset::wide,
                 QSizeF(800, 600), {576, 560}},
        SizeCase{"CustomCappedByTheWorkArea", {320, 560}, QSizeF(1000, 900), PanelSizePreset::comfortable,
                 QSizeF(1280, 720), {921.6, 590.4}},
        SizeCase{"CompactKeepsTheBase", {320, 560}, std::nullopt, PanelSizePreset::compact, QSizeF(1920, 1080),
                 {320, 560}},
        SizeCase{"LargeWithoutWorkArea", {320, 560}, std::nullopt, PanelSizePreset::large, std::nullopt,
                 {900, 800}},
        SizeCase{"PresetNeverShrinksALargerBase", {1000, 900}, std::nullopt, PanelSizePreset::comfortable,
                 std::nullopt, {1000, 900}},
        SizeCase{"WorkAreaNeverShrinksBelowTheBase", {600, 700}, std::nullopt, PanelSizePreset::large,
                 QSizeF(400, 400), {600, 700}},
        SizeCase{"CustomSmallerThanTheBaseIsKept", {320, 560}, QSizeF(200, 300), PanelSizePreset::large,
                 QSizeF(1920, 1080), {200, 300}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PanelSizePresetTest, IdsAndLabelsRoundTrip) {
    const std::vector<std::pair<std::string, QString>> expected = {
        {"compact", "Compact"}, {"comfortable", "Comfortable"}, {"wide", "Wide"}, {"large", "Large"}};
    // Stops here on a mismatch, as the loop indexes all() by the size of the expected list.
    ASSERT_EQ(PanelSizePreset::all().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const PanelSizePreset preset = PanelSizePreset::all()[i];
        EXPECT_EQ(preset.id(), expected[i].first);
        EXPECT_EQ(preset.label(), expected[i].second);
        EXPECT_EQ(PanelSizePreset::fromId(preset.id()), preset);
    }
    for (const char* other : {"", "Wide", " wide", "huge"}) {
        EXPECT_EQ(PanelSizePreset::fromId(other), PanelSizePreset::comfortable) << other;
    }
}

TEST(ThemeModeTest, OnlyExactNamesSelectLightOrDark) {
    EXPECT_EQ(themeModeFromName("light"), ThemeMode::light);
    EXPECT_EQ(themeModeFromName("dark"), ThemeMode::dark);
    for (const char* other : {"Dark", "LIGHT", "", "system", "night"}) {
        EXPECT_EQ(themeModeFromName(other), ThemeMode::system) << other;
    }
    EXPECT_EQ(themeModeName(ThemeMode::dark), "dark");
}

TEST(UiPreferencesTest, CopyWithKeepsFieldsNotGivenAndClearsTheCustomSizeOnRequest) {
    const UiPreferences base = UiPreferences().copyWith({.uiScale = 1.2, .panelWidth = 500, .panelHeight = 600});
    EXPECT_EQ(base.customPanelSize(), QSizeF(500, 600));
    const UiPreferences themed = base.copyWith({.themeMode = ThemeMode::dark});
    EXPECT_EQ(themed.uiScale, 1.2);
    EXPECT_EQ(themed.customPanelSize(), QSizeF(500, 600));
    // Clearing wins over a width given in the same call, and it removes both dimensions.
    const UiPreferences cleared = base.copyWith({.panelWidth = 700, .clearCustomPanelSize = true});
    EXPECT_EQ(cleared.panelWidth, std::nullopt);
    EXPECT_EQ(cleared.panelHeight, std::nullopt);
    EXPECT_EQ(UiPreferences().copyWith({.panelWidth = 500}).customPanelSize(), std::nullopt)
        << "a custom size needs both dimensions";
}

TEST(UiScale, IsHeldToTheRangeTheSettingsOffer) {
    struct Case {
        double asked;
        double held;
    };
    // NaN is neither below nor above a bound, so comparisons alone would let it through; it gets
    // the neutral 1.0 instead. Infinities end at the bound on their side.
    for (const Case c : {Case{1.0, 1.0}, Case{1.17, 1.17}, Case{1000, 1.3}, Case{1e308, 1.3},
                         Case{std::numeric_limits<double>::infinity(), 1.3}, Case{-1, 0.9}, Case{0, 0.9},
                         Case{-std::numeric_limits<double>::infinity(), 0.9}, Case{std::nan(""), 1.0}}) {
        EXPECT_EQ(clampUiScale(c.asked), c.held) << c.asked;
    }
}

TEST(UiScale, MetricsStayOnAScreenWhateverScaleTheyAreAskedFor) {
    for (const double scale : {1000.0, 1e308, std::nan(""), -1.0}) {
        // The orb is 56 wide at scale 1, so scales held to 0.9 to 1.3 keep it between 50.4 and
        // 72.8, and the reserved panel at 1170 or less.
        const FloatingMetrics m = FloatingMetrics::scaled(scale);
        EXPECT_TRUE(std::isfinite(m.orb.width())) << scale;
        EXPECT_GE(m.orb.width(), 56 * UiPreferences::kMinUiScale) << scale;
        EXPECT_LE(m.orb.width(), 56 * UiPreferences::kMaxUiScale) << scale;
        EXPECT_LE(m.reservedPanelSize().width(), 900 * UiPreferences::kMaxUiScale) << scale;
    }
}

}  // namespace
}  // namespace quillon
