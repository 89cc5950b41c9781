// The shell state's copy rules, the window metrics and the category table.
#include "app/features/floating_ui/floating_shell_state.h"
#include "app/features/floating_ui/models/assistant_category.h"
#include "app/features/floating_ui/models/floating_metrics.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/text_capture/selection_lifecycle.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// Takes an idle session through a successful capture, so the result differs from
// SelectionSession::idle(). The tests below rely on that difference to tell a kept session from a
// cleared one.
SelectionSession capturedSession() {
    return SelectionLifecycle::applyCapture(
        SelectionSession::idle(),
        SelectionOutcome::success(SelectionContext::fromMap({{"text", "Hello"}, {"hwnd", "1"}})));
}

// Sets the four fields that copyWith has a clear flag for, so clearing one of them shows as a
// change. A default state could not tell a cleared field from one that was never set.
FloatingShellState busyState() {
    return FloatingShellState().copyWith({.selectedCategory = AssistantCategory::grants,
                                          .resultTitle = QStringLiteral("Grants & Funding"),
                                          .hotkeyError = QStringLiteral("taken"),
                                          .session = capturedSession()});
}

// The category, title and error given here differ from those of busyState(). The test therefore
// fails both when a flag is ignored and when the value given beside it is applied after the
// clearing.
TEST(FloatingShellState, AClearFlagWinsOverAValueGivenWithIt) {
    const FloatingShellState s = busyState().copyWith({.selectedCategory = AssistantCategory::email,
                                                       .resultTitle = QStringLiteral("Correspondence"),
                                                       .hotkeyError = QStringLiteral("other"),
                                                       .session = capturedSession(),
                                                       .clearCategory = true,
                                                       .clearResult = true,
                                                       .clearSession = true,
                                                       .clearHotkeyError = true});
    EXPECT_FALSE(s.selectedCategory());
    EXPECT_FALSE(s.resultTitle());
    EXPECT_FALSE(s.hotkeyError());
    // The session is not optional as the other three are: clearing puts it back to idle instead of
    // emptying it.
    EXPECT_EQ(s.session(), SelectionSession::idle());
}

TEST(FloatingShellState, EachFlagClearsOnlyItsOwnField) {
    const FloatingShellState before = busyState();
    // One flag per row. The four bools say which fields must survive it, so the clearResult row
    // expects false for the title and true for the rest.
    struct Case {
        FloatingShellState::Changes changes;
        bool category, title, error, session;
    };
    for (const Case& c : std::vector<Case>{{{.clearCategory = true}, false, true, true, true},
                                           {{.clearResult = true}, true, false, true, true},
                                           {{.clearSession = true}, true, true, true, false},
                                           {{.clearHotkeyError = true}, true, true, false, true}}) {
        const FloatingShellState s = before.copyWith(c.changes);
        EXPECT_EQ(s.selectedCategory().has_value(), c.category);
        EXPECT_EQ(s.resultTitle().has_value(), c.title);
        EXPECT_EQ(s.hotkeyError().has_value(), c.error);
        // A cleared session still has a value, the idle one, so survival is checked against the
        // session from before the copy and not with has_value().
        EXPECT_EQ(s.session() == before.session(), c.session);
    }
}

TEST(FloatingShellState, AStateComparesByEveryField) {
    const FloatingShellState s;
    EXPECT_EQ(s, FloatingShellState());
    // The inner braces make one default summary, so the list holds an element and differs from the
    // default state's.
    EXPECT_NE(s, s.copyWith({.personalApps = std::vector<PersonalAppSummary>{{}}}));
    EXPECT_NE(s, s.copyWith({.layout = OverlayLayout{}}));
    EXPECT_NE(s, s.copyWith({.writingOptions = WritingOptionValues{{"k", "v"}}}));
}

TEST(FloatingMetrics, ScaleMultipliesTheOrbGapAndPadding) {
    const FloatingMetrics m = FloatingMetrics::scaled(1.25);
    // The unscaled orb is 56 wide, and 56 x 1.25 = 70. In the same way 12.5 comes from a gap of
    // 10, and 22.5 from a padding of 18.
    EXPECT_EQ(m.orb, QSizeF(70, 70));
    EXPECT_DOUBLE_EQ(m.gap, 12.5);
    EXPECT_DOUBLE_EQ(m.padding, 22.5);
}

// In these rows the category changes the size only in the selection workbench. Grants gives 440 x
// 600 there, but the command palette with the same category stays at 360 x 560. The collapsed mode
// has no panel, so it yields no size even with a category set.
TEST(FloatingMetrics, PanelSizeForModeAndCategory) {
    const FloatingMetrics m = FloatingMetrics::scaled(1.0, PanelSizePreset::compact);
    using M = FloatingUiMode;
    using C = AssistantCategory;
    struct Case {
        M mode;
        std::optional<C> category;
        std::optional<QSizeF> size;
    };
    for (const Case& c : std::vector<Case>{
             {M::collapsed, C::grants, std::nullopt},
             {M::expanded, std::nullopt, QSizeF(320, 560)},
             {M::settings, std::nullopt, QSizeF(320, 480)},
             {M::selectionWorkbench, C::writing, QSizeF(360, 560)},
             {M::selectionWorkbench, std::nullopt, QSizeF(360, 560)},
             {M::selectionWorkbench, C::grants, QSizeF(440, 600)},
             {M::selectionWorkbench, C::data, QSizeF(440, 620)},
             {M::selectionWorkbench, C::presentations, QSizeF(400, 600)},
             {M::commandPalette, C::grants, QSizeF(360, 560)},
             {M::meetingNotetaker, C::meetings, QSizeF(380, 640)},
             {M::researchProjects, std::nullopt, QSizeF(520, 680)},
             {M::usageMeter, std::nullopt, QSizeF(360, 560)},
         }) {
        EXPECT_EQ(m.panelSizeFor(c.mode, c.category), c.size) << floatingUiModeName(c.mode);
    }
}

TEST(FloatingMetrics, TheReservedSizeTakesEachDimensionsLargest) {
    // Both numbers come from the research projects panel, the widest and the tallest in the table
    // above.
    EXPECT_EQ(FloatingMetrics::scaled(1.0, PanelSizePreset::compact).reservedPanelSize(), QSizeF(520, 680));
    // Under the large preset every panel is raised to 900 x 800 on a full-HD area.
    EXPECT_EQ(FloatingMetrics::scaled(1.0, PanelSizePreset::large, QSizeF(1920, 1080)).reservedPanelSize(),
              QSizeF(900, 800));
}

TEST(FloatingMetrics, ACustomSizeSetsEveryPanelButNotTheOrb) {
    const FloatingMetrics m = FloatingMetrics::scaled(1.0, PanelSizePreset::compact, std::nullopt, QSizeF(600, 500));
    EXPECT_EQ(m.menu, QSizeF(600, 500));
    EXPECT_EQ(m.researchProjects, QSizeF(600, 500));
    // The orb keeps its unscaled 56 x 56 although every panel was asked to be 600 x 500.
    EXPECT_EQ(m.orb, QSizeF(56, 56));
}

TEST(AssistantCategory, TheTableIsInDeclarationOrderWithIconsThatExist) {
    const auto& all = assistantCategories();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // An entry's index equals its enum value, so a category inserted in the enum must go to
        // the same place in the table.
        EXPECT_EQ(static_cast<std::size_t>(all[i].category), i);
        EXPECT_TRUE(Icons::fromName(all[i].icon)) << all[i].icon;
        EXPECT_EQ(categoryFromName(all[i].name), all[i].category);
    }
    // The loop compares names only with what categoryFromName makes of them, so the first and last
    // are also pinned as literal text.
    EXPECT_EQ(all.front().name, "writing");
    EXPECT_EQ(all.back().name, "askAi");
    EXPECT_EQ(qualifiedCategoryName(AssistantCategory::email), QStringLiteral("AssistantCategory.email"));
}

}  // namespace
}  // namespace quillon
