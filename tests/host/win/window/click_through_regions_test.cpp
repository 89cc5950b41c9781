/*
 * Publishes clickable rectangles as the application would and checks the shape that the host
 * window and the view inside it get from them. Two sources are compared: the recorded region calls
 * show what was asked for and in which order, and the system's own regions show what holds
 * afterwards. At 96 DPI one rectangle gives an ellipse with a margin of 10 pixels, several give
 * rounded boxes with a margin of 72 and a corner of 20. Views that paint their whole window get no
 * margins, and their window stays hidden behind an empty region until it is placed or shown.
 */
#include "tests/host/win/window/window_test_support.h"

namespace quillon::host {
namespace {

using namespace testing_support;
using quillon::engine::EncodableValue;

class ClickThroughRegionsWin : public HostWindowTest {
protected:
    void SetUp() override {
        HostWindowTest::SetUp();
        OpenWindow();
        // Drops what opening the window recorded, so each test counts only the calls that its own
        // publications cause.
        recording.regionCalls.clear();
    }

    static EncodableValue Rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        return Map({{"x", x}, {"y", y}, {"w", w}, {"h", h}});
    }

    // A failed ASSERT in a helper leaves only the helper; the test that called it goes on and is
    // reported as failed.
    void Publish(const EncodableValue& regions) { ASSERT_TRUE(Call("setClickableRegions", regions).ok()); }

    // Whether `window`'s current region holds the point (window coordinates); no region at all
    // counts as holding everything.
    static bool RegionHolds(HWND window, int x, int y) {
        // GetWindowRgn copies into a region that must exist already, so an empty one is made
        // first. The copy belongs to the caller and is deleted after use.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        const int kind = GetWindowRgn(window, region);
        const bool holds = kind == ERROR ? true : PtInRegion(region, x, y) != FALSE;
        DeleteObject(region);
        return holds;
    }

    // An empty region is still a region: it hides the whole window and GetWindowRgn reports it as
    // NULLREGION. ERROR is the answer for a window with no region, which shows in full.
    static bool HasRegion(HWND window) {
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        const int kind = GetWindowRgn(window, region);
        DeleteObject(region);
        return kind != ERROR;
    }

    LRESULT HitTestClient(int clientX, int clientY) {
        POINT screen{clientX, clientY};
        // WM_NCHITTEST carries screen coordinates, so the client point has to be converted before
        // it is packed into the message.
        ClientToScreen(Window(), &screen);
        return SendMessageW(Window(), WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    }
};

TEST_F(ClickThroughRegionsWin, OrbGivesBothWindowsTheEllipse) {
    Publish(List({Rect(100, 100, 56, 56)}));
    // The box is the rectangle with 10 pixels added on each side: 100 - 10 = 90 and 100 + 56 + 10
    // = 166. The ellipse has its centre at 128 and a radius of 38, so (92, 92), which is about 51
    // away, lies in the box but outside the shape.
    const RegionShape ellipse{RegionShape::Kind::ellipse, {{90, 90, 166, 166}}, 0};
    const auto main = recording.regionCallsFor(Window());
    const auto child = recording.regionCallsFor(View());
    ASSERT_EQ(main.size(), 1u);
    ASSERT_EQ(child.size(), 1u);
    EXPECT_EQ(main[0].shape, ellipse);
    EXPECT_EQ(child[0].shape, ellipse);
    EXPECT_EQ(recording.regionCalls[0].window, Window()) << "the main window first";

    // The system holds the regions: the centre is inside, the corners of the box are not.
    for (HWND target : {Window(), View()}) {
        EXPECT_TRUE(RegionHolds(target, 128, 128));
        EXPECT_FALSE(RegionHolds(target, 92, 92));
        EXPECT_FALSE(RegionHolds(target, 300, 500));
    }
}

TEST_F(ClickThroughRegionsWin, OrbAndPanelGiveTheRoundedUnion) {
    Publish(List({Rect(300, 500, 56, 56), Rect(20, 20, 300, 400)}));
    // With a margin of 72 the orb gives 300 - 72 = 228 to 300 + 56 + 72 = 428, and the panel 20 -
    // 72 = -52 to 20 + 300 + 72 = 392. Edges outside the window are kept and not clipped. The
    // point (415, 10) is right of the panel's box and above the orb's, which starts at 428.
    const RegionShape expected{RegionShape::Kind::roundedUnion, {{228, 428, 428, 628}, {-52, -52, 392, 492}}, 20};
    const auto main = recording.regionCallsFor(Window());
    const auto child = recording.regionCallsFor(View());
    ASSERT_EQ(main.size(), 1u);
    ASSERT_EQ(child.size(), 1u);
    EXPECT_EQ(main[0].shape, expected);
    EXPECT_EQ(child[0].shape, expected);
    EXPECT_TRUE(RegionHolds(Window(), 328, 528));
    EXPECT_TRUE(RegionHolds(Window(), 10, 10));
    EXPECT_FALSE(RegionHolds(Window(), 415, 10));
}

TEST_F(ClickThroughRegionsWin, SamePublicationIsNotAppliedAgain) {
    Publish(List({Rect(100, 100, 56, 56)}));
    Publish(List({Rect(100, 100, 56, 56)}));
    Publish(List({Rect(100, 100, 56, 56)}));
    // The two calls are the first publication's, one for each window. The repeats find the same
    // shape on the same windows and stop there.
    EXPECT_EQ(recording.regionCalls.size(), 2u);
}

TEST_F(ClickThroughRegionsWin, NewChildWindowGetsTheRegionToo) {
    Publish(List({Rect(100, 100, 56, 56)}));
    HWND replacement = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 420, 700, Window(), nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    // GW_CHILD gives the topmost child, so the new window has to be raised above the view to count
    // as the child.
    SetWindowPos(replacement, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_EQ(GetWindow(Window(), GW_CHILD), replacement);
    recording.regionCalls.clear();
    // The rectangles are the same as before, so comparing the shape alone would skip this. The new
    // child window makes the host apply the region to both windows again.
    Publish(List({Rect(100, 100, 56, 56)}));
    ASSERT_EQ(recording.regionCalls.size(), 2u);
    EXPECT_EQ(recording.regionCalls[0].window, Window());
    EXPECT_EQ(recording.regionCalls[1].window, replacement);
    DestroyWindow(replacement);
}

TEST_F(ClickThroughRegionsWin, ChildOffsetIsTakenOff) {
    MoveWindow(View(), 10, 30, 400, 600, TRUE);
    Publish(List({Rect(100, 100, 56, 56)}));
    const auto child = recording.regionCallsFor(View());
    ASSERT_EQ(child.size(), 1u);
    // A region is measured from the corner of its own window. The host's box of 90, 90, 166, 166
    // therefore loses the view's offset of 10 and 30 and becomes 80, 60, 156, 136.
    EXPECT_EQ(child[0].shape->boxes, (std::vector<HostRect>{{80, 60, 156, 136}}));
}

TEST_F(ClickThroughRegionsWin, EmptyListGivesTheFullShapeBack) {
    Publish(List({Rect(100, 100, 56, 56)}));
    ASSERT_TRUE(HasRegion(Window()));
    recording.regionCalls.clear();
    Publish(List({}));
    ASSERT_EQ(recording.regionCalls.size(), 2u);
    // A call without a shape takes the region away, so the window shows and takes clicks
    // everywhere again.
    EXPECT_FALSE(recording.regionCalls[0].shape.has_value());
    EXPECT_FALSE(recording.regionCalls[1].shape.has_value());
    EXPECT_FALSE(HasRegion(Window()));
    EXPECT_FALSE(HasRegion(View()));
    // Nothing applied any more: another empty list, or no list at all, does nothing.
    recording.regionCalls.clear();
    Publish(List({}));
    Publish(EncodableValue("not a list"));
    EXPECT_TRUE(recording.regionCalls.empty());
}

// A single rectangle without width is neither an empty list nor a new shape: nothing is applied,
// and the orb's last region stays in force.
TEST_F(ClickThroughRegionsWin, ZeroWidthOrbKeepsThePreviousRegion) {
    Publish(List({Rect(100, 100, 56, 56)}));
    recording.regionCalls.clear();
    Publish(List({Rect(100, 100, 0, 56)}));
    EXPECT_TRUE(recording.regionCalls.empty());
    EXPECT_TRUE(RegionHolds(Window(), 128, 128));
}

// With several rectangles, none of which has an area, the result is a union of no boxes. That
// hides both windows entirely, the opposite of the empty list, which shows them in full.
TEST_F(ClickThroughRegionsWin, AllEmptyRectanglesGiveAnEmptyRegion) {
    Publish(List({Rect(10, 10, 0, 20), Rect(50, 50, 5, -5)}));
    ASSERT_EQ(recording.regionCalls.size(), 2u);
    EXPECT_EQ(recording.regionCalls[0].shape, (RegionShape{RegionShape::Kind::roundedUnion, {}, 20}));
    EXPECT_FALSE(RegionHolds(Window(), 15, 15));
    EXPECT_FALSE(RegionHolds(View(), 200, 300));
}

// A shape the system refused must not be remembered as applied. Otherwise the second publication,
// which is the same, would be skipped as a repeat and the window would stay unshaped.
TEST_F(ClickThroughRegionsWin, RefusedMainRegionIsTriedAgainNextTime) {
    recording.refuseRegionFor = Window();
    Publish(List({Rect(100, 100, 56, 56)}));
    EXPECT_EQ(recording.regionCalls.size(), 1u) << "the child is not shaped when the main window refused";
    EXPECT_FALSE(HasRegion(Window()));
    recording.refuseRegionFor = nullptr;
    recording.regionCalls.clear();
    Publish(List({Rect(100, 100, 56, 56)}));
    EXPECT_EQ(recording.regionCalls.size(), 2u);
    EXPECT_TRUE(HasRegion(Window()));
}

TEST_F(ClickThroughRegionsWin, HitTestFollowsTheRectanglesWithoutTheMargin) {
    EXPECT_EQ(HitTestClient(400, 600), HTCLIENT) << "no rectangles: the whole window";
    // Hit testing uses the bare rectangles, half open: the first covers 100 to 155, so 155 is
    // inside and 156 is not. The region reaches 72 pixels further, so (95, 120) can be visible and
    // still let the click through.
    Publish(List({Rect(100, 100, 56, 56), Rect(10, 200, 300, 300)}));
    EXPECT_EQ(HitTestClient(100, 100), HTCLIENT);
    EXPECT_EQ(HitTestClient(155, 155), HTCLIENT);
    EXPECT_EQ(HitTestClient(156, 120), HTTRANSPARENT) << "right edge";
    EXPECT_EQ(HitTestClient(120, 156), HTTRANSPARENT) << "bottom edge";
    EXPECT_EQ(HitTestClient(95, 120), HTTRANSPARENT) << "inside the region's margin";
    EXPECT_EQ(HitTestClient(200, 450), HTCLIENT);
    EXPECT_EQ(HitTestClient(400, 650), HTTRANSPARENT);
}

// A view that fills its whole window, as the Qt engine's does: the window shows exactly the orb and
// the open panel, and nothing before the application has placed it.
class OpaqueViewRegionsWin : public ClickThroughRegionsWin {
protected:
    void SetUp() override {
        // Calls the base of the parent fixture and not the parent itself, which would already have
        // opened a window with the default view.
        HostWindowTest::SetUp();
        OpenWindow({.paintsOpaque = true});
    }

    void Place() {
        // The new size matters as well as the place: an orb at (400, 600) reaches 456 and would
        // not fit into the 420 pixels the window opens with.
        ASSERT_TRUE(Call("moveNoActivate", Map({{"x", 300}, {"y", 100}, {"width", 700}, {"height", 800}})).ok());
    }

    // Whether each window's region holds each point (client coordinates; the client area and the
    // view sit at the window's origin).
    void ExpectHolds(std::initializer_list<std::pair<POINT, bool>> points) {
        for (const auto& [point, holds] : points) {
            for (HWND target : {Window(), View()}) {
                EXPECT_EQ(RegionHolds(target, point.x, point.y), holds)
                    << "(" << point.x << ", " << point.y << ") in " << (target == Window() ? "window" : "view");
            }
        }
    }
};

TEST_F(OpaqueViewRegionsWin, NothingShowsUntilTheApplicationPlacesTheWindow) {
    // The window is shown as far as Windows is concerned; it is the empty region that keeps it out
    // of sight.
    ASSERT_TRUE(IsWindowVisible(Window()));
    EXPECT_TRUE(HasRegion(Window()));
    EXPECT_FALSE(RegionHolds(Window(), 200, 300)) << "the window shows before it is placed";
    // Published too early, the rectangles must be kept but not shown. The move below makes them
    // count, with no second publication.
    Publish(List({Rect(100, 100, 56, 56)}));
    EXPECT_FALSE(RegionHolds(Window(), 128, 128)) << "the orb shows where no layout put it";

    Place();
    EXPECT_EQ(WindowRect(Window()).left, 300);
    EXPECT_TRUE(RegionHolds(Window(), 128, 128)) << "the orb published before the move shows after it";
}

TEST_F(OpaqueViewRegionsWin, TheRegionHoldsTheOrbAndThePanelWithoutMargins) {
    Place();
    Publish(List({Rect(100, 100, 56, 56)}));
    // The disc is the bare rectangle's, with its centre at 128 and a radius of 28. (103, 128) is
    // 25 away and inside, (96, 128) is 32 away and would pass only with a margin, and (104, 104)
    // is about 34 away.
    ExpectHolds({{{128, 128}, true}, {{103, 128}, true}, {{96, 128}, false}, {{104, 104}, false}});

    Publish(List({Rect(400, 600, 56, 56), Rect(20, 20, 300, 400)}));
    ExpectHolds({
        {{428, 628}, true},   // the orb's centre
        {{404, 604}, false},  // the corner of the orb's box, outside its disc
        {{160, 200}, true},   // inside the panel
        {{25, 200}, true},    // just inside its left edge
        {{15, 200}, false},   // just outside it, where the shadow's margin was
        {{22, 22}, false},    // its rounded corner
        {{50, 22}, true},     // its top edge beside the corner
        {{160, 425}, false},  // below it
    });
}

TEST_F(OpaqueViewRegionsWin, AWindowShownBeforeAnyPublicationShowsWhole) {
    // Showing the window is the other way out of the hidden state. No rectangles are known yet, so
    // the empty region is removed rather than replaced.
    ASSERT_TRUE(Call("showNoActivate").ok());
    EXPECT_FALSE(HasRegion(Window()));
}

}  // namespace
}  // namespace quillon::host
