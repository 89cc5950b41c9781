/*
 * Tests the geometry that places a floating orb and its panel on one or several monitors. A table
 * of numbers covers the layout as a whole: picking the monitor, clamping the orb, choosing the
 * side the panel opens to and fitting the window around both. A sweep over orb positions then
 * checks that a window reserved for a large panel also holds smaller ones, and further tests take
 * the helper functions one by one. Everything passes through arguments and return values, so no
 * window or event loop is needed.
 */
#include "app/core/window/display_geometry.h"
#include "app/core/window/floating_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace quillon {
namespace {

// Builds a rectangle from its edges, because QRectF's own four-number constructor takes width and
// height. The edges (-1280, -200, 0, 824) make an area of 1280 by 1024.
QRectF ltrb(double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); }

const WorkArea kScreen{ltrb(0, 0, 1920, 1040), 1.0, true};
// A monitor left of and above the primary one, at a different scale.
const WorkArea kLeftScreen{ltrb(-1280, -200, 0, 824), 1.25, false};

// The fields areas, orb and panel are the input, with orb the wanted top-left corner on the
// screen; the others are the expected layout. Both offsets count from the window's origin: in
// RightEdgeOrb, 1412 + 388 gives the orb's x of 1800.
struct LayoutCase {
    const char* name;
    std::vector<WorkArea> areas;
    QPointF orb;
    QSizeF panel;
    QPointF origin;
    QSizeF size;
    QPointF orbOffset;
    QPointF panelOffset;
    QSizeF workArea;
};

// GoogleTest prints a failing parameter through this function; without it the struct would appear
// as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutFloatingOverlay : public testing::TestWithParam<LayoutCase> {};

void expectPoint(const QPointF& actual, const QPointF& expected, const char* what) {
    EXPECT_DOUBLE_EQ(actual.x(), expected.x()) << what << ".x";
    EXPECT_DOUBLE_EQ(actual.y(), expected.y()) << what << ".y";
}

void expectSize(const QSizeF& actual, const QSizeF& expected, const char* what) {
    EXPECT_DOUBLE_EQ(actual.width(), expected.width()) << what << ".width";
    EXPECT_DOUBLE_EQ(actual.height(), expected.height()) << what << ".height";
}

TEST_P(LayoutFloatingOverlay, PlacesWindowOrbAndPanel) {
    const auto& c = GetParam();
    // Every case has a 56 by 56 orb, a gap of 10 between orb and panel, and 18 of room around the
    // two. For LeftUpperOrb the orb spans x 80 to 136, so the panel starts at 146 and the window
    // at 80 - 18 = 62, with a width of 18 + 56 + 10 + 320 + 18 = 422.
    const auto layout = layoutFloatingOverlay(c.areas, c.orb, QSizeF(56, 56), c.panel, 10, 18);
    expectPoint(layout.windowOrigin, c.origin, "windowOrigin");
    expectSize(layout.windowSize, c.size, "windowSize");
    expectPoint(layout.orbOffset, c.orbOffset, "orbOffset");
    expectPoint(layout.panelOffset, c.panelOffset, "panelOffset");
    expectSize(layout.workAreaSize, c.workArea, "workAreaSize");
}

// Orb and panel are kept 8 inside the monitor, while the window's room of 18 may be cut by pushing
// the window back to the edge. In LeftHalfFlipsLeftWhenTheRightSideOverflows the panel would span
// 966 to 1966 on the right, so it goes left, where 900 - 10 - 1000 = -110 is clamped to 8. The
// window would then start at 8 - 18 = -10 and is moved to 0, which leaves a panel offset of 8
// instead of 18. The panel covers the orb there, which the layout accepts when neither side has
// room.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutFloatingOverlay,
    testing::ValuesIn(std::vector<LayoutCase>{
        // Right half: the panel opens to the left; lower half but no room upwards, so downwards,
        // clamped to the bottom margin; the window is moved up to the bottom edge.
        {"RightEdgeOrb", {kScreen}, {1800, 500}, {360, 560}, {1412, 444}, {462, 596}, {388, 56}, {18, 28},
         {1920, 1040}},
        {"LeftUpperOrb", {kScreen}, {80, 160}, {320, 560}, {62, 142}, {422, 596}, {18, 18}, {84, 18}, {1920, 1040}},
        {"OrbPastTheCornerIsClampedInside", {kScreen}, {1900, 1030}, {360, 560}, {1458, 444}, {462, 596},
         {398, 532}, {28, 28}, {1920, 1040}},
        {"NoWorkAreasMeansTheStandInScreen", {}, {80, 160}, {320, 560}, {62, 142}, {422, 596}, {18, 18}, {84, 18},
         {1920, 1080}},
        {"LowerHalfOpensUpwardsWhenItFits", {kScreen}, {80, 900}, {320, 560}, {62, 378}, {422, 596}, {18, 522},
         {84, 18}, {1920, 1040}},
        {"ExactHorizontalCentreCountsAsLeftHalf", {kScreen}, {932, 100}, {360, 560}, {914, 82}, {462, 596}, {18, 18},
         {84, 18}, {1920, 1040}},
        {"LeftHalfFlipsLeftWhenTheRightSideOverflows", {kScreen}, {900, 100}, {1000, 400}, {0, 82}, {1036, 436},
         {900, 18}, {8, 18}, {1920, 1040}},
        {"RightHalfStaysRightWhenTheLeftSideOverflows", {kScreen}, {1000, 100}, {1100, 400}, {784, 82}, {1136, 436},
         {216, 18}, {28, 18}, {1920, 1040}},
        // Taller than the area less both margins: the top margin wins and the window ends flush
        // with the bottom edge.
        {"PanelTallerThanTheArea", {kScreen}, {80, 160}, {320, 1100}, {62, -96}, {422, 1136}, {18, 256}, {84, 104},
         {1920, 1040}},
        {"MonitorWithNegativeOrigin", {kScreen, kLeftScreen}, {-600, 300}, {360, 560}, {-988, 228}, {462, 596},
         {388, 72}, {18, 28}, {1280, 1024}},
        {"OrbOverTheSeamStaysOnTheMonitorOfItsCentre", {kScreen, kLeftScreen}, {-30, 100}, {360, 560}, {-462, 82},
         {462, 596}, {398, 18}, {28, 18}, {1280, 1024}},
        {"CentreOnTheSeamBelongsToTheMonitorThatStartsThere", {kLeftScreen, kScreen}, {-28, 500}, {360, 560},
         {0, 444}, {462, 596}, {8, 56}, {74, 28}, {1920, 1040}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// The orb asked for at (1900, 1030) ends at 1920 - 56 - 8 = 1856 and 1040 - 56 - 8 = 976.
// orbScreen gives this corrected place, not the one passed in.
TEST(LayoutFloatingOverlay, OrbScreenIsTheClampedOrb) {
    const auto layout = layoutFloatingOverlay({kScreen}, {1900, 1030}, {56, 56}, {360, 560}, 10, 18);
    expectPoint(layout.orbScreen(), {1856, 976}, "orbScreen");
}

// QRectF::united ignores a null rectangle, so a plain union would give a width of 56 + 36 = 92.
// The expected 102 also takes in the gap of 10 up to the empty panel.
TEST(LayoutFloatingOverlay, AnEmptyPanelStillCountsInTheWindow) {
    const auto layout = layoutFloatingOverlay({kScreen}, {80, 160}, {56, 56}, {0, 0}, 10, 18);
    // The zero-size panel sits at (146, 160), right of the orb: the window reaches it.
    expectSize(layout.windowSize, {102, 92}, "windowSize");
    expectPoint(layout.panelOffset, {84, 18}, "panelOffset");
}

// The shell sizes the window for the largest panel and opens every panel the way that one
// opens: anywhere on the screen, on or past its edges and corners, a smaller panel then lies
// within the largest one's rectangle, so within the window.
TEST(LayoutFloatingOverlay, ASmallerPanelOpenedTheWayOfTheLargestLiesWithinIt) {
    const QSizeF orb(56, 56);
    const QSizeF largest(960, 885);
    const std::vector<WorkArea> areas{kScreen};
    for (const QSizeF smaller : {QSizeF(520, 720), QSizeF(560, 760), QSizeF(320, 400), largest}) {
        // The steps of 37 and 29 give 2394 positions for each panel size, starting before the
        // top-left corner and ending past the bottom-right one.
        for (double x = -100; x <= 2000; x += 37) {
            for (double y = -100; y <= 1100; y += 29) {
                const QPointF at(x, y);
                // The direction is worked out once, for the largest panel, and handed to both
                // layouts. If the smaller panel chose for itself, it could open to the other side
                // and leave the reserved window.
                const PanelDirection way = choosePanelDirection(areas, at, orb, largest, 10);
                const OverlayLayout reserved = layoutFloatingOverlay(areas, at, orb, largest, 10, 18, way);
                const OverlayLayout actual = layoutFloatingOverlay(areas, at, orb, smaller, 10, 18, way);
                // The two layouts have different window origins, so their offsets can't be
                // compared directly; adding the origin brings both panels into screen coordinates.
                const QRectF reservedPanel(reserved.windowOrigin + reserved.panelOffset, largest);
                const QRectF actualPanel(actual.windowOrigin + actual.panelOffset, smaller);
                const QRectF window(reserved.windowOrigin, reserved.windowSize);
                // QRectF::contains accepts shared edges, so the largest panel passes when compared
                // with itself.
                ASSERT_TRUE(reservedPanel.contains(actualPanel))
                    << smaller.width() << "x" << smaller.height() << " at " << x << "," << y;
                ASSERT_TRUE(window.contains(actualPanel)) << x << "," << y;
                // The largest panel may have to cover the orb on this screen; the others keep clear.
                if (smaller != largest) {
                    ASSERT_FALSE(actualPanel.intersects(QRectF(actual.orbScreen(), orb))) << x << "," << y;
                }
            }
        }
    }
}

TEST(ChoosePanelDirection, IsTheChoiceTheLayoutMakesByItself) {
    const QSizeF orb(56, 56);
    for (const QPointF at : {QPointF(1800, 500), QPointF(80, 160), QPointF(80, 900), QPointF(900, 100), QPointF(1000, 100)}) {
        for (const QSizeF panel : {QSizeF(360, 560), QSizeF(1000, 400), QSizeF(320, 1100)}) {
            // Called without a direction, the layout chooses one itself. Asking
            // choosePanelDirection first and passing its answer must give the same window and
            // panel, otherwise code that reserves a window and code that only lays one out would
            // disagree.
            const OverlayLayout own = layoutFloatingOverlay({kScreen}, at, orb, panel, 10, 18);
            const OverlayLayout told = layoutFloatingOverlay(
                {kScreen}, at, orb, panel, 10, 18, choosePanelDirection({kScreen}, at, orb, panel, 10));
            expectPoint(told.windowOrigin, own.windowOrigin, "windowOrigin");
            expectPoint(told.panelOffset, own.panelOffset, "panelOffset");
        }
    }
}

TEST(ClampOrbToWorkArea, KeepsTheMarginAndSticksTopLeftWhenTooLarge) {
    const QRectF area = ltrb(-1280, -200, 0, 824);
    // The margin of 8 gives the lower bounds -1280 + 8 = -1272 and -200 + 8 = -192, and for this
    // orb the upper bounds 0 - 56 - 8 = -64 and 824 - 56 - 8 = 760.
    expectPoint(clampOrbToWorkArea({-2000, -500}, {56, 56}, area), {-1272, -192}, "past top-left");
    expectPoint(clampOrbToWorkArea({10, 900}, {56, 56}, area), {-64, 760}, "past bottom-right");
    expectPoint(clampOrbToWorkArea({-600, 300}, {56, 56}, area), {-600, 300}, "inside");
    // Here the upper bound, 0 - 2000 - 8 = -2008, falls below the lower one of -1272. The lower
    // bound has to win; std::clamp would be undefined with its bounds crossed like this.
    expectPoint(clampOrbToWorkArea({500, 500}, {2000, 2000}, area), {-1272, -192}, "larger than the area");
}

TEST(PinPaintedPanel, KeepsTheReservedWindowAndPaintsThePanelWhereTheActualLayoutPutIt) {
    const auto reserved = layoutFloatingOverlay({kScreen}, {1800, 500}, {56, 56}, {520, 680}, 10, 18);
    const auto actual = layoutFloatingOverlay({kScreen}, {1800, 500}, {56, 56}, {320, 480}, 10, 18);
    const auto pinned = pinPaintedPanel(actual, reserved);
    expectPoint(pinned.windowOrigin, reserved.windowOrigin, "windowOrigin");
    expectSize(pinned.windowSize, reserved.windowSize, "windowSize");
    expectPoint(pinned.orbOffset, reserved.orbOffset, "orbOffset");
    expectSize(pinned.workAreaSize, reserved.workAreaSize, "workAreaSize");
    // The window keeps the reserved origin, so the panel's offset has to change by the difference
    // between the two origins for the panel to stay where it was on the screen.
    expectPoint(pinned.windowOrigin + pinned.panelOffset, actual.windowOrigin + actual.panelOffset, "panel on screen");
    expectPoint(pinned.orbScreen(), actual.orbScreen(), "orb on screen");

    // Pinning a layout to itself must change nothing.
    const auto same = pinPaintedPanel(reserved, reserved);
    expectPoint(same.panelOffset, reserved.panelOffset, "identical layouts");
}

struct NearestCase {
    const char* name;
    std::vector<WorkArea> areas;
    QPointF point;
    std::size_t expected;  // index into areas; areas.size() means the stand-in
};

// Areas are half open: x 1920 belongs to the monitor that starts there, though QRectF::contains
// would accept it for the left one too. In euclideanNotPerAxis the distances are 1000 and about
// 905.5, so the second area wins; adding the axes up would give 1000 for both and let the first
// win the tie. The point that is not a number must still give an area, the first.
TEST(NearestWorkArea, PicksTheContainingThenTheNearestArea) {
    const WorkArea left{ltrb(0, 0, 1920, 1040), 1.0, true};
    const WorkArea right{ltrb(1920, 0, 3840, 1040), 1.5, false};
    const WorkArea above{ltrb(0, -1080, 1920, 0), 2.0, false};
    const WorkArea far{ltrb(1000, 0, 2000, 1000), 1.0, false};
    const WorkArea near{ltrb(100, 900, 500, 1900), 1.0, false};
    const std::vector<NearestCase> cases{
        {"rightEdgeIsExclusive", {left, right}, {1920, 500}, 1},
        {"bottomEdgeIsExclusiveTopInclusive", {above, left}, {500, 0}, 1},
        {"leftTopCornerIsInclusive", {left, right}, {0, 0}, 0},
        {"overlappingAreasTakeTheFirst", {right, left, {ltrb(0, 0, 3840, 1040), 1.0, false}}, {1000, 10}, 1},
        {"outsideNearestByDistance", {left, kLeftScreen}, {-100, 900}, 1},
        {"euclideanNotPerAxis", {far, near}, {0, 0}, 1},
        {"tieGoesToTheEarlier", {left, right}, {1920, -50}, 0},
        {"tieGoesToTheEarlierEitherOrder", {right, left}, {1920, -50}, 0},
        {"belowEverythingOnAnotherMonitorAbove", {above, right}, {1900, 1100}, 1},
        {"noNumberGivesTheFirst", {right, left}, {std::nan(""), 5}, 0},
        {"emptyListGivesTheStandIn", {}, {5, 5}, 0},
    };
    for (const auto& c : cases) {
        const auto area = nearestWorkArea(c.point, c.areas);
        // For the empty list the case's index of 0 points at nothing, so it must not be used to
        // read the list.
        const WorkArea& expected = c.areas.empty() ? kFallbackWorkArea : c.areas[c.expected];
        EXPECT_EQ(area.rect, expected.rect) << c.name;
        EXPECT_EQ(area.scale, expected.scale) << c.name;
        EXPECT_EQ(area.primary, expected.primary) << c.name;
    }
    EXPECT_EQ(kFallbackWorkArea.rect, ltrb(0, 0, 1920, 1080));
    EXPECT_TRUE(kFallbackWorkArea.primary);
}

// The far edges count as distance zero here, although nearestWorkArea treats them as outside an
// area. A point on a seam is therefore at distance zero from both neighbours, and distance alone
// can't decide between them. The point (13, 14) is 3 and 4 away on the axes, hence 5.
TEST(DistanceToRect, IsZeroInsideAndOnTheEdge) {
    const QRectF r = ltrb(0, 0, 10, 10);
    EXPECT_EQ(distanceToRect({5, 5}, r), 0);
    EXPECT_EQ(distanceToRect({10, 10}, r), 0);
    EXPECT_DOUBLE_EQ(distanceToRect({13, 14}, r), 5);
    EXPECT_DOUBLE_EQ(distanceToRect({-3, 5}, r), 3);
}

}  // namespace
}  // namespace quillon
