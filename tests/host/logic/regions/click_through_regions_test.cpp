/*
 * Publishes lists of rectangles to ClickThroughRegions and checks which region each window is
 * given, in which order, and what is remembered afterwards. FakeWindows plays the window system:
 * ClickThroughRegions reaches it through the callbacks from system(), and each region set or
 * removed lands in calls. Several tests publish once to reach a known state, clear calls, then
 * publish again so that only the second round is judged.
 */
#include "host/logic/regions/click_through_regions.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quillon::host {
namespace {

constexpr WindowId kMain = 0x100;
constexpr WindowId kChild = 0x200;
constexpr WindowId kOtherChild = 0x300;

// A scripted window system: the child, DPI and offsets are set by the test; every region set or
// removed is recorded, and either window can be made to refuse.
struct FakeWindows {
    // A child of 0 means that there is no child window; WithoutChildOnlyTheMainWindowIsShaped
    // relies on that.
    WindowId child = kChild;
    std::int32_t dpi = 96;
    RegionOffset clientOffset{0, 0};
    RegionOffset childOrigin{0, 0};
    bool mainRefuses = false;
    bool childRefuses = false;

    struct Call {
        WindowId window;
        std::optional<RegionShape> shape;  // none: the region was removed
    };
    std::vector<Call> calls;

    RegionSystem system() {
        // The callbacks hold this and read the fields when called, so a test can change a field
        // between two publications. The struct must outlive the ClickThroughRegions built from it
        // and must not be moved.
        return RegionSystem{
            [this] { return child; },
            [this] { return dpi; },
            [this] { return clientOffset; },
            [this](WindowId) { return childOrigin; },
            [this](WindowId window, const RegionShape* shape) {
                // The shape is copied because the pointer is only known to be good during the
                // call. The call is recorded before the answer is chosen, so refused attempts show
                // up in calls too.
                calls.push_back({window, shape ? std::optional<RegionShape>(*shape) : std::nullopt});
                if (shape == nullptr) {
                    return true;
                }
                // Only setting a shape can be refused; a removal has already returned true above.
                // Any window other than kMain answers with childRefuses.
                return !(window == kMain ? mainRefuses : childRefuses);
            },
        };
    }
};

// A single rectangle at 96 DPI gets a margin of 10 on each side: 100 - 10 = 90 and 156 + 10 = 166.
// The ellipse carries no corner size, hence the 0.
const RegionShape kOrbEllipse{RegionShape::Kind::ellipse, {{90, 90, 166, 166}}, 0};
const std::vector<HostRect> kOrb{{100, 100, 156, 156}};
const std::vector<HostRect> kOrbAndPanel{{100, 100, 156, 156}, {200, 0, 600, 700}};

class ClickThroughRegionsTest : public testing::Test {
protected:
    // Must stay declared before regions: members are built in this order, and the initializer of
    // regions calls windows.system().
    FakeWindows windows;
    ClickThroughRegions regions{kMain, windows.system()};
};

TEST_F(ClickThroughRegionsTest, OrbShapesBothWindowsAtTheirOwnOrigins) {
    regions.setRegions(kOrb);
    // ASSERT rather than EXPECT, since indexing calls below would run past the end if a call were
    // missing.
    ASSERT_EQ(windows.calls.size(), 2u);
    EXPECT_EQ(windows.calls[0].window, kMain);
    EXPECT_EQ(windows.calls[0].shape, kOrbEllipse);
    EXPECT_EQ(windows.calls[1].window, kChild);
    EXPECT_EQ(windows.calls[1].shape, kOrbEllipse);
    EXPECT_TRUE(regions.regionApplied());
    EXPECT_EQ(regions.regionChild(), kChild);
    EXPECT_EQ(regions.appliedRegions(), kOrb);
}

TEST_F(ClickThroughRegionsTest, FrameOffsetMovesTheMainShapeAndChildOriginMovesTheChildShape) {
    windows.clientOffset = {8, 31};
    windows.childOrigin = {5, 7};
    regions.setRegions(kOrb);
    ASSERT_EQ(windows.calls.size(), 2u);
    // The client offset is added to the grown orb: 90 + 8 = 98 and 90 + 31 = 121, then 166 + 8 =
    // 174 and 166 + 31 = 197.
    EXPECT_EQ(windows.calls[0].shape->boxes, (std::vector<HostRect>{{98, 121, 174, 197}}));
    // The child origin is subtracted instead: 90 - 5 = 85, 90 - 7 = 83, 166 - 5 = 161, 166 - 7 =
    // 159.
    EXPECT_EQ(windows.calls[1].shape->boxes, (std::vector<HostRect>{{85, 83, 161, 159}}));
}

TEST_F(ClickThroughRegionsTest, OrbAndPanelAreTheRoundedUnionAtTheWindowDpi) {
    windows.dpi = 144;
    regions.setRegions(kOrbAndPanel);
    ASSERT_EQ(windows.calls.size(), 2u);
    // With several rectangles the margin is 72 at 96 DPI, so 72 * 144 / 96 = 108 here, and the
    // corner is 20 * 144 / 96 = 30. The orb's left edge becomes 100 - 108 = -8, the panel's right
    // edge 600 + 108 = 708.
    const RegionShape expected{RegionShape::Kind::roundedUnion, {{-8, -8, 264, 264}, {92, -108, 708, 808}}, 30};
    EXPECT_EQ(windows.calls[0].shape, expected);
    EXPECT_EQ(windows.calls[1].shape, expected);
}

TEST_F(ClickThroughRegionsTest, UnknownDpiCountsAs96) {
    windows.dpi = 0;
    regions.setRegions(kOrb);
    ASSERT_FALSE(windows.calls.empty());
    EXPECT_EQ(windows.calls[0].shape, kOrbEllipse);
}

TEST_F(ClickThroughRegionsTest, SamePublicationTwiceTouchesNothing) {
    regions.setRegions(kOrb);
    windows.calls.clear();
    regions.setRegions(kOrb);
    // An explicit apply goes through the same check for unchanged input as a publication.
    regions.applyRegions();
    EXPECT_TRUE(windows.calls.empty());
}

TEST_F(ClickThroughRegionsTest, NewChildWindowRebuildsBothRegions) {
    regions.setRegions(kOrb);
    windows.calls.clear();
    windows.child = kOtherChild;
    // The rectangles are the same as before, so only the different child handle can cause the
    // rebuild.
    regions.setRegions(kOrb);
    ASSERT_EQ(windows.calls.size(), 2u);
    EXPECT_EQ(windows.calls[0].window, kMain);
    EXPECT_EQ(windows.calls[1].window, kOtherChild);
    EXPECT_EQ(regions.regionChild(), kOtherChild);
}

TEST_F(ClickThroughRegionsTest, ChangedRectanglesRebuild) {
    regions.setRegions(kOrb);
    windows.calls.clear();
    regions.setRegions({{101, 100, 157, 156}});
    EXPECT_EQ(windows.calls.size(), 2u);
}

TEST_F(ClickThroughRegionsTest, EmptyListGivesBothWindowsTheirShapeBack) {
    regions.setRegions(kOrbAndPanel);
    windows.calls.clear();
    regions.setRegions({});
    ASSERT_EQ(windows.calls.size(), 2u);
    EXPECT_EQ(windows.calls[0].window, kMain);
    EXPECT_FALSE(windows.calls[0].shape.has_value());
    EXPECT_EQ(windows.calls[1].window, kChild);
    EXPECT_FALSE(windows.calls[1].shape.has_value());
    EXPECT_FALSE(regions.regionApplied());
    EXPECT_EQ(regions.regionChild(), 0u);
    EXPECT_TRUE(regions.appliedRegions().empty());
}

TEST_F(ClickThroughRegionsTest, EmptyListWithNothingAppliedDoesNothing) {
    regions.setRegions({});
    EXPECT_TRUE(windows.calls.empty());
}

TEST_F(ClickThroughRegionsTest, ZeroWidthOrbKeepsThePreviousRegion) {
    regions.setRegions(kOrb);
    windows.calls.clear();
    // A lone rectangle without width yields no shape at all, which is not the same as an empty
    // list: the old region stays instead of being removed.
    regions.setRegions({{100, 100, 100, 156}});
    EXPECT_TRUE(windows.calls.empty());
    EXPECT_TRUE(regions.regionApplied());
    EXPECT_EQ(regions.appliedRegions(), kOrb);
    // The hit test follows what was published even though the shape stayed.
    EXPECT_EQ(regions.hitTest(120, 120), RegionHit::transparent);
}

TEST_F(ClickThroughRegionsTest, AllEmptyRectanglesGiveBothWindowsAnEmptyRegion) {
    // Two rectangles, so this is the union case: empty ones drop out and an empty union is still a
    // shape to set, unlike the lone empty orb above.
    regions.setRegions({{0, 0, 0, 5}, {4, 4, 4, 4}});
    ASSERT_EQ(windows.calls.size(), 2u);
    const RegionShape empty{RegionShape::Kind::roundedUnion, {}, 20};
    EXPECT_EQ(windows.calls[0].shape, empty);
    EXPECT_EQ(windows.calls[1].shape, empty);
    EXPECT_TRUE(regions.regionApplied());
}

TEST_F(ClickThroughRegionsTest, MainWindowRefusingLeavesEverythingAsItWas) {
    regions.setRegions(kOrb);
    windows.calls.clear();
    windows.mainRefuses = true;
    regions.setRegions(kOrbAndPanel);
    // The main window is asked first, and its refusal ends the attempt before the child is
    // touched, so the two windows never get different shapes here.
    ASSERT_EQ(windows.calls.size(), 1u);
    EXPECT_EQ(windows.calls[0].window, kMain);
    EXPECT_EQ(regions.appliedRegions(), kOrb);
    // Refused once, the same rectangles are tried again on the next publication.
    windows.mainRefuses = false;
    windows.calls.clear();
    regions.setRegions(kOrbAndPanel);
    EXPECT_EQ(windows.calls.size(), 2u);
    EXPECT_EQ(regions.appliedRegions(), kOrbAndPanel);
}

TEST_F(ClickThroughRegionsTest, ChildRefusingStillRecordsTheNewRectangles) {
    windows.childRefuses = true;
    regions.setRegions(kOrb);
    EXPECT_EQ(windows.calls.size(), 2u);
    EXPECT_TRUE(regions.regionApplied());
    EXPECT_EQ(regions.appliedRegions(), kOrb);
    windows.calls.clear();
    regions.setRegions(kOrb);
    // Only the main window's answer decides whether the rectangles count as applied, so a refusal
    // by the child is not retried for the same list.
    EXPECT_TRUE(windows.calls.empty());
}

TEST_F(ClickThroughRegionsTest, WithoutChildOnlyTheMainWindowIsShaped) {
    windows.child = 0;
    regions.setRegions(kOrb);
    ASSERT_EQ(windows.calls.size(), 1u);
    EXPECT_EQ(windows.calls[0].window, kMain);
    EXPECT_EQ(regions.regionChild(), 0u);
    windows.calls.clear();
    regions.setRegions({});
    ASSERT_EQ(windows.calls.size(), 1u);
    EXPECT_EQ(windows.calls[0].window, kMain);
}

TEST(ClickThroughRegionsWithoutWindow, KeepsTheRectanglesAndTouchesNoWindow) {
    FakeWindows windows;
    // A main window of 0 blocks all region calls, yet the published list is stored and still
    // drives the hit test.
    ClickThroughRegions regions{0, windows.system()};
    regions.setRegions(kOrb);
    EXPECT_TRUE(windows.calls.empty());
    EXPECT_FALSE(regions.regionApplied());
    EXPECT_EQ(regions.regions(), kOrb);
    EXPECT_EQ(regions.hitTest(120, 120), RegionHit::client);
}

}  // namespace
}  // namespace quillon::host
