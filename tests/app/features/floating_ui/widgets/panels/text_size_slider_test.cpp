// The text-size slider on its own: where the handle sits for a scale, the label, and which stop
// each kind of user move lands on.
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/panels/text_size_slider.h"

#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace quillon::test {
namespace {

constexpr double kStop1 = 0.9 + 0.4 / 3;
constexpr double kStop2 = 0.9 + 0.8 / 3;

struct ShownCase {
    double scale;
    int position;
    const char* label;
};

void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.scale; }

class TextSizeShownTest : public testing::TestWithParam<ShownCase> {};

// The callback is passed in the same apply() that moves the handle, so a value change that leaked
// out as a user's choice would be recorded.
TEST_P(TextSizeShownTest, TheHandleSitsAtTheScaleAndTheLabelShowsItAsGivenWithoutReportingAChange) {
    const ShownCase& c = GetParam();
    TextSizeSlider slider;
    std::vector<double> reported;
    slider.apply({.scale = c.scale, .onChanged = [&](double scale) { reported.push_back(scale); }});
    EXPECT_EQ(slider.slider()->value(), c.position);
    EXPECT_EQ(slider.valueLabel()->text(), QString::fromUtf8(c.label));
    EXPECT_TRUE(reported.empty()) << "showing a scale is not choosing one";
}

// The handle stands at (scale - 0.9) * 1000, rounded and held within 0 to 400: 1.1667 gives 266.7,
// so 267. The label is not held to the range, so 2.0 puts the handle at 400 and still reads 2.00.
INSTANTIATE_TEST_SUITE_P(Scales, TextSizeShownTest,
                         testing::Values(ShownCase{0.9, 0, "0.90\u00D7"}, ShownCase{1.0, 100, "1.00\u00D7"},
                                         ShownCase{kStop1, 133, "1.03\u00D7"}, ShownCase{kStop2, 267, "1.17\u00D7"},
                                         ShownCase{1.3, 400, "1.30\u00D7"}, ShownCase{2.0, 400, "2.00\u00D7"},
                                         ShownCase{0.5, 0, "0.50\u00D7"}));

struct MoveCase {
    const char* name;
    double from;
    std::function<void(QSlider&)> move;
    // An empty value means that the move must report nothing.
    std::optional<double> reported;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class TextSizeMoveTest : public testing::TestWithParam<MoveCase> {};

TEST_P(TextSizeMoveTest, EveryUserMoveLandsOnAStop) {
    const MoveCase& c = GetParam();
    TextSizeSlider slider;
    std::vector<double> reported;
    slider.apply({.scale = c.from, .onChanged = [&](double scale) { reported.push_back(scale); }});
    c.move(*slider.slider());
    if (!c.reported) {
        EXPECT_TRUE(reported.empty());
        return;
    }
    ASSERT_EQ(reported.size(), 1u);
    // The stops are computed in floating point, so the report may differ from the constant in its
    // last digits.
    EXPECT_NEAR(reported.front(), *c.reported, 1e-12);
    EXPECT_EQ(slider.slider()->value(), TextSizeSlider::positionFor(*c.reported)) << "the handle on the stop";
    // Nothing applies the reported scale back to the slider here, so the label still shows the
    // scale it was given while the handle has already moved.
    EXPECT_EQ(slider.valueLabel()->text(), TextSizeSlider::labelFor(c.from)) << "the label waits for the store";
}

// The order makes it a drag: the handle moves while it is held down, and the snap comes with the
// release. From 210 the stop at 267 is 57 away and the one at 133 is 77 away, so it lands on 267;
// from 150 it falls back to 133.
void drag(QSlider& slider, int to) {
    slider.setSliderDown(true);
    slider.setSliderPosition(to);
    slider.setSliderDown(false);
}

// Steps go to the neighbouring stop, not by a fixed amount: from position 100, up gives 133 and
// down gives 0. The wheel row moves the position without holding the handle, so 133 to 136 goes on
// to 267, where a drag that short would snap back.
INSTANTIATE_TEST_SUITE_P(
    Moves, TextSizeMoveTest,
    testing::Values(
        MoveCase{"StepUpFromBetweenTwoStops", 1.0, [](QSlider& s) { s.triggerAction(QAbstractSlider::SliderSingleStepAdd); }, kStop1},
        MoveCase{"StepDownFromBetweenTwoStops", 1.0, [](QSlider& s) { s.triggerAction(QAbstractSlider::SliderSingleStepSub); }, 0.9},
        MoveCase{"ArrowKeyGoesToTheNextStop", kStop1, [](QSlider& s) { QTest::keyClick(&s, Qt::Key_Right); }, kStop2},
        MoveCase{"PageDown", kStop2, [](QSlider& s) { s.triggerAction(QAbstractSlider::SliderPageStepSub); }, kStop1},
        MoveCase{"EndKey", 1.0, [](QSlider& s) { QTest::keyClick(&s, Qt::Key_End); }, 1.3},
        MoveCase{"StepPastTheEndChangesNothing", 1.3, [](QSlider& s) { s.triggerAction(QAbstractSlider::SliderSingleStepAdd); },
                 std::nullopt},
        MoveCase{"DragSnapsToTheNearestStop", 0.9, [](QSlider& s) { drag(s, 210); }, kStop2},
        MoveCase{"DragNearItsOwnStopChangesNothing", kStop1, [](QSlider& s) { drag(s, 150); }, std::nullopt},
        MoveCase{"AWheelTurnGoesOneStopItsWay", kStop1, [](QSlider& s) { s.setSliderPosition(s.value() + 3); }, kStop2},
        MoveCase{"FromPastTheEndAStepDownGoesToTheLastStopButOne", 2.0,
                 [](QSlider& s) { s.triggerAction(QAbstractSlider::SliderSingleStepSub); }, kStop2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextSizeSliderTest, WithoutAnActionTheSliderOnlyShows) {
    TextSizeSlider slider;
    // With no onChanged given, the slider is disabled, yet 1.1, which lies between two stops, is
    // still shown as given.
    slider.apply({.scale = 1.1});
    EXPECT_FALSE(slider.slider()->isEnabled());
    EXPECT_EQ(slider.valueLabel()->text(), QStringLiteral("1.10\u00D7"));
}

}  // namespace
}  // namespace quillon::test
