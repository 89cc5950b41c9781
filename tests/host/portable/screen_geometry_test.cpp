/*
 * Checks how points and rectangles are converted between Qt's logical coordinates and physical
 * pixels, and which screen a coordinate is assigned to. The inputs are constant screen
 * descriptions, one unscaled and one at ratio 1.5, so the results don't depend on the display of
 * the machine running the tests.
 */
#include "host/portable/screen_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon::host {
namespace {

// A 1920 x 1080 screen at ratio 1 and, to its right in Qt's coordinates, a screen of 2560 x 1440
// device pixels at ratio 1.5 (1706.67 x 960 logical, its corner kept in device pixels).
const ScreenGeometry kLeft{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040), 1.0, true};
const ScreenGeometry kRight{QRect(1920, 0, 1707, 960), QRect(1920, 0, 1707, 933), 1.5, false};
const std::vector<ScreenGeometry> kScreens{kLeft, kRight};

struct PointCase {
    const char* name;
    QPointF logical;
    QPoint physical;
    int screen;
};

class PointConversionTest : public testing::TestWithParam<PointCase> {};

TEST_P(PointConversionTest, ConvertsWithTheRatioOfTheScreenThePointIsOn) {
    const PointCase& c = GetParam();
    // Fatal, because the next line indexes the list with this number and -1 would read outside it.
    ASSERT_EQ(screenAtLogical(c.logical, kScreens), c.screen);
    const ScreenGeometry& screen = kScreens[static_cast<std::size_t>(c.screen)];
    EXPECT_EQ(toPhysical(c.logical, screen), c.physical);
    EXPECT_EQ(screenAtPhysical(c.physical, kScreens), c.screen);
    const QPointF back = toLogical(c.physical, screen);
    // Rounding to a whole device pixel moves a point by up to half a pixel, or 0.5 / ratio logical
    // units. halvesRoundAway reaches that limit: 1921 becomes 1921.5, rounds to 1922 and returns
    // as 1921.333.
    EXPECT_NEAR(back.x(), c.logical.x(), 0.5 / screen.devicePixelRatio + 1e-9);
    EXPECT_NEAR(back.y(), c.logical.y(), 0.5 / screen.devicePixelRatio + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Points, PointConversionTest,
    testing::Values(PointCase{"unscaled", QPointF(200, 300), QPoint(200, 300), 0},
                    PointCase{"scaledCornerStays", QPointF(1920, 0), QPoint(1920, 0), 1},
                    PointCase{"scaledInside", QPointF(2020, 100), QPoint(2070, 150), 1},
                    PointCase{"halvesRoundAway", QPointF(1921, 1), QPoint(1922, 2), 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenGeometryTest, RectanglesKeepTheirCornerRuleAndScaleTheirSize) {
    // Only the size is scaled: 1707 * 1.5 = 2560.5 rounds to 2561 and 933 * 1.5 = 1399.5 to 1400.
    EXPECT_EQ(toPhysical(QRect(1920, 0, 1707, 933), kRight), QRect(1920, 0, 2561, 1400));
    EXPECT_EQ(physicalBounds(kLeft), QRect(0, 0, 1920, 1080));
}

TEST(ScreenGeometryTest, APointOffEveryScreenBelongsToTheNearest) {
    EXPECT_EQ(screenAtLogical(QPointF(-50, 500), kScreens), 0);
    EXPECT_EQ(screenAtPhysical(QPoint(9000, 100), kScreens), 1);
    EXPECT_EQ(screenAtPhysical(QPoint(0, 0), {}), -1);
}

TEST(ScreenGeometryTest, TheVirtualScreenBoundsEveryScreenInPhysicalPixels) {
    const VirtualScreen screen = virtualScreen(kScreens);
    EXPECT_EQ(screen.left, 0);
    EXPECT_EQ(screen.top, 0);
    EXPECT_EQ(screen.width, 1920 + 2561);
    EXPECT_EQ(screen.height, 1440);
    const VirtualScreen none = virtualScreen({});
    EXPECT_EQ(none.width, 0);
}

TEST(ScreenGeometryTest, AScreenWithoutAUsableRatioCountsAsUnscaled) {
    // Dividing by this ratio of 0 would give no finite logical point.
    const ScreenGeometry broken{QRect(0, 0, 800, 600), QRect(0, 0, 800, 600), 0.0, true};
    EXPECT_EQ(toPhysical(QPointF(10, 20), broken), QPoint(10, 20));
    EXPECT_EQ(toLogical(QPoint(10, 20), broken), QPointF(10, 20));
}

}  // namespace
}  // namespace quillon::host
