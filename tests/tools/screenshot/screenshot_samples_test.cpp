/*
 * Draws the sample views offscreen and compares which texts are cut at scale 1.0 and at 1.3, then
 * checks the panel size worked out for a scale, the focus of a shown panel and the parsing of a
 * pixel ratio. The sample suite takes names as its parameter: they are gathered when the suite is
 * instantiated, and each test looks its view up again by name. Each sample test ends by putting
 * the light theme at 1.0 back as the current one.
 */
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/segmented_buttons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "tools/screenshot/sample_render.h"
#include "tools/screenshot/sample_views.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <string>
#include <vector>

namespace quillon::screenshot {
namespace {

// The texts drawn cut with an ellipsis in a shown sample: captions, titles, hints, busy labels
// and segmented buttons.
QStringList elidedTexts(QWidget* panel) {
    QStringList cut;
    for (const ElidedLabel* label : panel->findChildren<ElidedLabel*>()) {
        // Labels hidden inside the panel are left out, since nobody sees them cut; isVisibleTo
        // does not depend on the panel itself being on screen.
        if (label->isVisibleTo(panel) && label->isElided()) cut << label->text();
    }
    for (const SegmentedButtons* segments : panel->findChildren<SegmentedButtons*>()) {
        // Segmented buttons share one fixed entry, so they are compared by count: one cut at 1.0
        // and two at 1.3 leaves one reported.
        if (segments->isVisibleTo(panel) && segments->isElided()) cut << QStringLiteral("segmented buttons");
    }
    return cut;
}

std::vector<std::string> sampleNames() {
    std::vector<std::string> names;
    for (const SampleView& view : sampleViews()) names.push_back(view.name.toStdString());
    return names;
}

const SampleView& sampleNamed(const std::string& name) {
    // Kept static because the caller holds a reference into the vector after the return.
    static const std::vector<SampleView> views = sampleViews();
    for (const SampleView& view : views) {
        if (view.name.toStdString() == name) return view;
    }
    // An unknown name gives a view with an empty name, which the test asserts on before drawing.
    static const SampleView none;
    return none;
}

class SampleAtScaleTest : public ::testing::TestWithParam<std::string> {
protected:
    void TearDown() override { Theme::setCurrent(Theme::forBrightness(Brightness::light, 1.0)); }
};

// At the largest text size the settings offer, a sample is drawn at the panel size the
// application gives it then: nothing is cut at 1.3 that is whole at 1.0 (a sample that shows a
// cut text on purpose shows that one at both scales).
TEST_P(SampleAtScaleTest, NothingIsCutAtTheLargestScaleThatIsWholeAtTheNormalOne) {
    const SampleView& view = sampleNamed(GetParam());
    ASSERT_FALSE(view.name.isEmpty());
    QStringList normal;
    {
        // The inner block ends this panel's use before the second is shown; only the cut texts are
        // carried over.
        const auto panel = showSample(view, Theme::forBrightness(Brightness::light, 1.0));
        normal = elidedTexts(panel.get());
    }
    const auto panel = showSample(view, Theme::forBrightness(Brightness::light, 1.3));
    QStringList newlyCut;
    for (const QString& text : elidedTexts(panel.get())) {
        // removeOne takes away a single match, so repeated texts count: "A" cut once at 1.0 and
        // twice at 1.3 still reports one "A".
        if (!normal.removeOne(text)) newlyCut << text;
    }
    EXPECT_EQ(newlyCut, QStringList());
}

INSTANTIATE_TEST_SUITE_P(EverySample, SampleAtScaleTest, ::testing::ValuesIn(sampleNames()), [](const auto& info) {
    std::string name = info.param;
    for (char& c : name) {
        // GoogleTest allows only letters, digits and underscores in a parameter name, so "a-b"
        // becomes "a_b"; two samples differing only in that character would clash.
        if (c == '-') c = '_';
    }
    return name;
});

TEST(SampleRenderTest, APanelIsAsLargeAsTheApplicationMakesItAtTheScale) {
    const SampleView view{.name = "s", .description = "", .build = [](QWidget*) {}, .width = 360, .height = 560};
    EXPECT_EQ(scaledSampleSize(view, 1.0), QSize(360, 560));
    EXPECT_EQ(scaledSampleSize(view, 1.3), QSize(468, 728));
    EXPECT_EQ(scaledSampleSize(view, 0.9), QSize(324, 504));
    const SampleView free{.name = "s", .description = "", .build = [](QWidget*) {}, .width = 380, .height = 0};
    // A height of 0 stays 0 at any scale, while the width grows as usual: 380 * 1.3 = 494.
    EXPECT_EQ(scaledSampleSize(free, 1.3), QSize(494, 0));
}

// The offscreen platform never activates a window; the sample's panel is made active so a
// focused field shows its focus ring in the picture.
TEST(SampleRenderTest, TheFocusedFieldOfASampleHasTheFocus) {
    // Set by the build function through the captured reference and owned by the panel as its
    // child, so it may be read only while the panel lives.
    QLineEdit* field = nullptr;
    const SampleView view{.name = "focus",
                          .description = "",
                          .build =
                              [&field](QWidget* panel) {
                                  field = new QLineEdit(panel);
                                  field->setFocus();
                              },
                          .width = 200,
                          .height = 60};
    const auto panel = showSample(view, Theme::forBrightness(Brightness::dark, 1.0));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->hasFocus());
}

struct RatioCase {
    const char* text;
    std::optional<double> ratio;
};

class PixelRatioTest : public ::testing::TestWithParam<RatioCase> {};

TEST_P(PixelRatioTest, OnlyANumberInRangeIsAccepted) {
    // The bounds lie in the cases: 0.5 and 4 pass, 0 and 4.5 do not. The text is streamed so a
    // failure shows its input.
    EXPECT_EQ(parsePixelRatio(QString::fromUtf8(GetParam().text)), GetParam().ratio) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Arguments, PixelRatioTest,
                         ::testing::Values(RatioCase{"2", 2.0}, RatioCase{"1.25", 1.25}, RatioCase{"0.5", 0.5},
                                           RatioCase{"4", 4.0}, RatioCase{"abc", std::nullopt},
                                           RatioCase{"", std::nullopt}, RatioCase{"2x", std::nullopt},
                                           RatioCase{" 2", std::nullopt}, RatioCase{"0", std::nullopt},
                                           RatioCase{"-1", std::nullopt}, RatioCase{"4.5", std::nullopt},
                                           RatioCase{"nan", std::nullopt}, RatioCase{"inf", std::nullopt}));

}  // namespace
}  // namespace quillon::screenshot
