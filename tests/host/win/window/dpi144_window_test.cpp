// Runs in a Wine prefix whose system DPI is 144 (LogPixels), which Wine reads once when a
// process starts; run_in_dpi144_prefix.sh points the test there.
#include "tests/host/win/window/window_test_support.h"

namespace quillon::host {
namespace {

using namespace testing_support;
using quillon::engine::EncodableList;
using quillon::engine::EncodableValue;

class Dpi144Window : public HostWindowTest {
protected:
    void SetUp() override {
        HostWindowTest::SetUp();
        // The pixel values in these tests hold only at 144 DPI, so in another prefix each test
        // stops here with a hint instead of failing on its numbers.
        ASSERT_EQ(GetDpiForSystem(), 144u) << "run through run_in_dpi144_prefix.sh";
        OpenWindow();
        recording.regionCalls.clear();
    }
};

// Place and size are the 96 DPI values times 144 / 96 = 1.5: 80 becomes 120, 420 becomes 630 and
// 700 becomes 1050.
TEST_F(Dpi144Window, OpensAt120x120With630x1050) {
    const RECT rect = WindowRect(Window());
    EXPECT_EQ(rect.left, 120);
    EXPECT_EQ(rect.top, 120);
    EXPECT_EQ(rect.right - rect.left, 630);
    EXPECT_EQ(rect.bottom - rect.top, 1050);
    EXPECT_EQ(GetDpiForWindow(Window()), 144u);
}

TEST_F(Dpi144Window, SingleRegionMarginIs15) {
    ASSERT_TRUE(Call("setClickableRegions",
                     List({Map({{"x", std::int32_t{150}}, {"y", std::int32_t{150}}, {"w", std::int32_t{84}},
                                {"h", std::int32_t{84}}})}))
                    .ok());
    ASSERT_FALSE(recording.regionCalls.empty());
    // Only the margin is scaled, from 10 to 15; the published rectangle is taken as physical
    // pixels. So 150 - 15 = 135 and 150 + 84 + 15 = 249.
    EXPECT_EQ(recording.regionCalls[0].shape, (RegionShape{RegionShape::Kind::ellipse, {{135, 135, 249, 249}}, 0}));
}

TEST_F(Dpi144Window, SeveralRegionsMarginIs108WithCorner30) {
    ASSERT_TRUE(Call("setClickableRegions",
                     List({Map({{"x", std::int32_t{450}}, {"y", std::int32_t{750}}, {"w", std::int32_t{84}},
                                {"h", std::int32_t{84}}}),
                           Map({{"x", std::int32_t{30}}, {"y", std::int32_t{30}}, {"w", std::int32_t{450}},
                                {"h", std::int32_t{600}}})}))
                    .ok());
    ASSERT_FALSE(recording.regionCalls.empty());
    // The margin of 72 grows to 108 and the corner of 20 to 30. The orb's box runs from 450 - 108
    // = 342 to 450 + 84 + 108 = 642, and the panel's starts at 30 - 108 = -78.
    EXPECT_EQ(recording.regionCalls[0].shape,
              (RegionShape{RegionShape::Kind::roundedUnion, {{342, 642, 642, 942}, {-78, -78, 588, 738}}, 30}));
}

TEST_F(Dpi144Window, WorkAreasReportScaleOneAndAHalf) {
    const auto reply = Call("getWorkAreas");
    ASSERT_TRUE(reply.ok());
    const auto* areas = reply.value.getIf<EncodableList>();
    ASSERT_NE(areas, nullptr);
    ASSERT_FALSE(areas->empty());
    // The scale is the DPI divided by 96, here 144 / 96, and it arrives as a floating point value.
    EXPECT_EQ(*quillon::engine::findKey(areas->front(), "scale"), EncodableValue(1.5));
}

}  // namespace
}  // namespace quillon::host
