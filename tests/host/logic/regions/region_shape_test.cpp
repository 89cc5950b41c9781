/*
 * Table-driven checks of the pure arithmetic behind the click-through regions: rounding, scaling
 * by DPI, building a shape and testing a point. The stages feed each other in use, since scaled
 * metrics set the margin and corner of the shape, but each table here passes its input directly so
 * that a failure points to one stage. The hit test takes the bare rectangles and knows nothing of
 * the margin.
 */
#include "host/logic/regions/region_hit_test.h"
#include "host/logic/regions/region_metrics.h"
#include "host/logic/regions/region_shape.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon::host {
namespace {

struct MulDivCase {
    std::int32_t value, numerator, denominator, expected;
};

class MulDivRounded : public testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivRounded, RoundsHalvesAwayFromZeroLikeMulDiv) {
    const auto& c = GetParam();
    EXPECT_EQ(mulDivRounded(c.value, c.numerator, c.denominator), c.expected);
}

// 10 * 120 / 96 is 12.5 and becomes 13; with one negative factor or divisor it is -12.5 and
// becomes -13, not -12. A zero divisor gives -1, and so does 2147483647 * 2, which does not fit in
// 32 bits. A caller therefore cannot tell those failures from a true result of -1.
INSTANTIATE_TEST_SUITE_P(Cases, MulDivRounded,
                         testing::Values(MulDivCase{10, 120, 96, 13}, MulDivCase{72, 120, 96, 90},
                                         MulDivCase{20, 120, 96, 25}, MulDivCase{10, 144, 96, 15},
                                         MulDivCase{72, 144, 96, 108}, MulDivCase{20, 144, 96, 30},
                                         MulDivCase{10, 96, 96, 10}, MulDivCase{-10, 120, 96, -13},
                                         MulDivCase{10, -120, 96, -13}, MulDivCase{10, 120, -96, -13},
                                         MulDivCase{7, 3, 0, -1},
                                         MulDivCase{2147483647, 2, 1, -1}));

struct MetricsCase {
    // Becomes part of the test's name through the generator at the end of the table, so it must be
    // unique there and hold only characters that GoogleTest accepts in names.
    std::string name;
    std::int32_t dpi;
    // Chooses the base margin, 10 for a single rectangle and 72 for several; the corner is 20 in
    // both cases.
    bool single;
    RegionMetrics expected;
};

class RegionMetricsAtDpi : public testing::TestWithParam<MetricsCase> {};

TEST_P(RegionMetricsAtDpi, ScalesMarginAndCorner) {
    EXPECT_EQ(regionMetrics(GetParam().dpi, GetParam().single), GetParam().expected);
}

// At 120 DPI the margins are 10 * 120 / 96 = 12.5, rounded to 13, and 72 * 120 / 96 = 90, with a
// corner of 25. Zero and negative DPI both fall back to 96.
INSTANTIATE_TEST_SUITE_P(Cases, RegionMetricsAtDpi,
                         testing::Values(MetricsCase{"single96", 96, true, {10, 20}},
                                         MetricsCase{"several96", 96, false, {72, 20}},
                                         MetricsCase{"single120", 120, true, {13, 25}},
                                         MetricsCase{"several120", 120, false, {90, 25}},
                                         MetricsCase{"single144", 144, true, {15, 30}},
                                         MetricsCase{"several144", 144, false, {108, 30}},
                                         MetricsCase{"unknownDpiIs96", 0, true, {10, 20}},
                                         MetricsCase{"negativeDpiIs96", -1, false, {72, 20}}),
                         [](const auto& info) { return info.param.name; });

struct ShapeCase {
    std::string name;
    std::vector<HostRect> regions;
    RegionOffset offset;
    RegionMetrics metrics;
    // Empty when no region can be built, which differs from a present roundedUnion without boxes.
    std::optional<RegionShape> expected;
};

class BuildRegionShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(BuildRegionShape, GivesTheEllipseOrRoundedUnion) {
    const auto& c = GetParam();
    EXPECT_EQ(buildRegionShape(c.regions, c.offset, c.metrics), c.expected);
}

using Kind = RegionShape::Kind;
// Written out instead of calling regionMetrics, so that the shape table does not depend on the
// scaling being right.
constexpr RegionMetrics kSingle96{10, 20};
constexpr RegionMetrics kSeveral96{72, 20};

// Each box is the rectangle grown by the margin and then moved by the offset: in
// emptyOnesAreLeftOut, 10 - 72 + 1 = -61 and 20 + 72 + 2 = 94. Boxes keep the order of the input.
// In edgesSaturate both x edges pass 2147483647 and are held there; the ellipse is still returned
// although its box has lost its width, because the rectangle itself was not empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildRegionShape,
    testing::Values(
        ShapeCase{"orbIsEllipseWithMargin", {{100, 100, 156, 156}}, {0, 0}, kSingle96,
                  RegionShape{Kind::ellipse, {{90, 90, 166, 166}}, 0}},
        ShapeCase{"offsetMovesTheShape", {{100, 100, 156, 156}}, {-8, 31}, kSingle96,
                  RegionShape{Kind::ellipse, {{82, 121, 158, 197}}, 0}},
        ShapeCase{"zeroWidthOrbGivesNoRegion", {{100, 100, 100, 156}}, {0, 0}, kSingle96, std::nullopt},
        ShapeCase{"invertedOrbGivesNoRegion", {{100, 100, 156, 90}}, {0, 0}, kSingle96, std::nullopt},
        ShapeCase{"noRectanglesGiveNoRegion", {}, {0, 0}, kSingle96, std::nullopt},
        ShapeCase{"orbAndPanelAreRoundedUnion", {{300, 300, 356, 356}, {0, 0, 280, 500}}, {0, 0}, kSeveral96,
                  RegionShape{Kind::roundedUnion, {{228, 228, 428, 428}, {-72, -72, 352, 572}}, 20}},
        ShapeCase{"emptyOnesAreLeftOut", {{0, 0, 0, 10}, {10, 10, 20, 20}, {5, 5, 5, 5}}, {1, 2}, kSeveral96,
                  RegionShape{Kind::roundedUnion, {{-61, -60, 93, 94}}, 20}},
        ShapeCase{"allEmptyGiveAnEmptyRegion", {{0, 0, 0, 10}, {3, 3, 1, 1}}, {0, 0}, kSeveral96,
                  RegionShape{Kind::roundedUnion, {}, 20}},
        ShapeCase{"edgesSaturate", {{2147483600, 0, 2147483640, 10}}, {100, 0}, kSingle96,
                  RegionShape{Kind::ellipse, {{2147483647, -10, 2147483647, 20}}, 0}}),
    [](const auto& info) { return info.param.name; });

struct HitCase {
    std::string name;
    std::vector<HostRect> regions;
    std::int32_t x, y;
    RegionHit expected;
};

class HitTestRegions : public testing::TestWithParam<HitCase> {};

TEST_P(HitTestRegions, OnlyThePublishedRectanglesTakeTheClick) {
    const auto& c = GetParam();
    EXPECT_EQ(hitTestRegions(c.regions, c.x, c.y), c.expected);
}

// The panel ends at x = 280 and the orb starts at 300, which leaves a gap for the case between
// them.
const std::vector<HostRect> kOrbAndPanel{{300, 300, 356, 356}, {0, 0, 280, 500}};

// Left and top edges belong to a rectangle, right and bottom edges do not: (300, 300) hits the
// orb, (356, 320) misses it, and (279, 499) is the panel's last point. The point (295, 320) lies
// within the drawn margin but still misses. An empty list makes everything client, whereas a list
// holding just an empty rectangle makes everything transparent.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitTestRegions,
    testing::Values(HitCase{"noRectanglesEverythingIsClient", {}, 5000, -5000, RegionHit::client},
                    HitCase{"insideOrb", kOrbAndPanel, 300, 300, RegionHit::client},
                    HitCase{"insidePanel", kOrbAndPanel, 279, 499, RegionHit::client},
                    HitCase{"rightEdgeIsOutside", kOrbAndPanel, 356, 320, RegionHit::transparent},
                    HitCase{"bottomEdgeIsOutside", kOrbAndPanel, 320, 356, RegionHit::transparent},
                    HitCase{"marginIsOutside", kOrbAndPanel, 295, 320, RegionHit::transparent},
                    HitCase{"betweenIsOutside", kOrbAndPanel, 290, 200, RegionHit::transparent},
                    HitCase{"emptyRectangleTakesNothing", {{10, 10, 10, 20}}, 10, 15, RegionHit::transparent}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quillon::host
