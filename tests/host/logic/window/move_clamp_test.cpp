/*
 * Checks that a requested window rectangle is first grown to at least 48 by 48 and then moved so
 * that a strip of 48 stays reachable on the virtual screen.
 */
#include "host/logic/window/move_clamp.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon::host {
namespace {

struct ClampCase {
    std::string name;
    VirtualScreen screen;
    MoveRequest request;
    MoveRequest expected;
};

class ClampMoveRequest : public testing::TestWithParam<ClampCase> {};

TEST_P(ClampMoveRequest, KeepsAReachablePartOnTheVirtualScreen) {
    EXPECT_EQ(clampMoveRequest(GetParam().request, GetParam().screen), GetParam().expected);
}

// Left, top, width and height. The far edges are sums: with two monitors the right edge is -1920 +
// 3840 = 1920.
constexpr VirtualScreen kFullHd{0, 0, 1920, 1080};
// A second monitor left of the primary one: the virtual screen starts at a negative x.
constexpr VirtualScreen kTwoMonitors{-1920, -200, 3840, 1280};

// At x = -100 a width of 120 leaves 20 visible, so it snaps to 0; at -72 exactly 48 remain and it
// stays. On the right the limit is 1920 - 48 = 1872, at the bottom 1080 - 48 = 1032. In the last
// row x + width exceeds 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClampMoveRequest,
    testing::Values(
        ClampCase{"tinySizeGrowsTo48", kFullHd, {10, 20, 10, 30}, {10, 20, 48, 48}},
        ClampCase{"leftOverhangSnapsToLeftEdge", kFullHd, {-100, 0, 120, 200}, {0, 0, 120, 200}},
        ClampCase{"leftOverhangKeepingEnoughStays", kFullHd, {-72, 0, 120, 200}, {-72, 0, 120, 200}},
        ClampCase{"rightOverhangStops48FromTheEdge", kFullHd, {1900, 0, 120, 200}, {1872, 0, 120, 200}},
        ClampCase{"bottomOverhang", kFullHd, {0, 2000, 120, 200}, {0, 1032, 120, 200}},
        ClampCase{"topOverhangSnapsToTop", kFullHd, {0, -500, 120, 200}, {0, 0, 120, 200}},
        ClampCase{"insideIsUnchanged", kFullHd, {400, 300, 420, 700}, {400, 300, 420, 700}},
        ClampCase{"negativeSizeGrowsTo48", kFullHd, {400, 300, -5, -1}, {400, 300, 48, 48}},
        ClampCase{"secondMonitorLeftIsReachable", kTwoMonitors, {-1800, -150, 420, 700}, {-1800, -150, 420, 700}},
        ClampCase{"beyondSecondMonitorSnapsToItsEdge", kTwoMonitors, {-3000, -900, 420, 700}, {-1920, -200, 420, 700}},
        ClampCase{"extremeValuesDoNotOverflow", kFullHd, {2147483647, -2147483647 - 1, 2147483647, 48},
                  {1872, 0, 2147483647, 48}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quillon::host
