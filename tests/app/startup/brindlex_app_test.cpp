#include "app/app.h"
#include "app/core/window/fake_windows_host.h"
#include "app/features/floating_ui/widgets/floating_assistant.h"
#include "app/features/floating_ui/widgets/text_styles.h"
#include "app/features/floating_ui/widgets/theme.h"
#include "tests/app/startup/startup_fixture.h"

#include <QLocale>

#include <cmath>
#include <optional>
#include <vector>

namespace quillon::test {
namespace {

class BrindlexAppTest : public StartupFixture {
protected:
    BrindlexAppTest() { usePreferencesFile(); }

    void makeApp() {
        app = std::make_unique<BrindlexApp>(container, [this](int code) { exitCodes.push_back(code); });
        app->resize(420, 700);
    }

    FakeWindowsHost& host() { return static_cast<FakeWindowsHost&>(container.read(windowsHostProvider)); }
    UiPreferencesController& preferences() { return container.read(uiPreferencesProvider); }

    std::vector<int> exitCodes;
    std::unique_ptr<BrindlexApp> app;  // goes before the container
};

struct ExitCase {
    const char* name;
    bool initial = false;
    std::vector<bool> values;
    std::vector<int> exits;
};

class ExitRequestTest : public BrindlexAppTest, public testing::WithParamInterface<ExitCase> {};

TEST_P(ExitRequestTest, EndsTheProcessOnlyWhenTheRequestChangesToTrue) {
    const ExitCase& c = GetParam();
    container.read(appExitRequestedProvider).set(c.initial);
    makeApp();
    for (bool value : c.values) container.read(appExitRequestedProvider).set(value);
    EXPECT_EQ(exitCodes, c.exits);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ExitRequestTest,
    testing::Values(ExitCase{"initialFalse", false, {}, {}}, ExitCase{"falseAgain", false, {false, false}, {}},
                    ExitCase{"turnsTrue", false, {true}, {0}}, ExitCase{"trueTwice", false, {true, true}, {0}},
                    ExitCase{"trueFalseTrue", false, {true, false, true}, {0, 0}},
                    ExitCase{"alreadyTrueAtStart", true, {true}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrindlexAppTest, FramesTheAssistantOnATransparentEnglishPage) {
    makeApp();
    EXPECT_EQ(app->windowTitle(), QStringLiteral("Quillon AI"));
    EXPECT_EQ(app->locale(), QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(app->autoFillBackground());
    ASSERT_NE(app->assistant(), nullptr);
    EXPECT_EQ(app->assistant()->parentWidget(), app.get());
}

TEST_F(BrindlexAppTest, RescalesTheTextWhenTheUiScaleChanges) {
    makeApp();
    const int base = app->font().pixelSize();
    EXPECT_EQ(base, static_cast<int>(std::lround(TextStyles::forScale(1.0).bodyMedium.size)));
    ASSERT_TRUE(test::waitFor(preferences().setUiScale(1.5)));
    EXPECT_EQ(app->font().pixelSize(), static_cast<int>(std::lround(TextStyles::forScale(1.5).bodyMedium.size)));
    EXPECT_EQ(app->assistant()->font().pixelSize(), app->font().pixelSize()) << "the views inherit it";
    EXPECT_DOUBLE_EQ(Theme::current().uiScale(), 1.5);
}

TEST_F(BrindlexAppTest, FollowsTheThemeModeOfThePreferences) {
    makeApp();
    ASSERT_TRUE(test::waitFor(preferences().setThemeMode(ThemeMode::dark)));
    EXPECT_TRUE(app->isDark());
    EXPECT_EQ(Theme::current().brightness(), Brightness::dark);
    EXPECT_EQ(app->palette().color(QPalette::Highlight), ColorScheme::forBrightness(Brightness::dark).primary);
    ASSERT_TRUE(test::waitFor(preferences().setThemeMode(ThemeMode::light)));
    EXPECT_FALSE(app->isDark());
    EXPECT_EQ(app->palette().color(QPalette::Highlight), ColorScheme::forBrightness(Brightness::light).primary);
}

// The assistant on the fakes, as the application runs without the host program.
TEST_F(BrindlexAppTest, ShowsTheWindowAndPublishesTheOrbAsTheOnlyClickableRegion) {
    makeApp();
    app->show();
    ASSERT_TRUE(waitUntil([&] { return !host().regionUpdates().empty(); }));
    EXPECT_GE(host().showCount(), 1);
    const double ratio = app->devicePixelRatioF();
    const std::vector<ClickableRegion>& regions = host().regionUpdates().back();
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions.front().rect, QRectF(18 * ratio, 18 * ratio, 56 * ratio, 56 * ratio));
    EXPECT_EQ(container.read(devicePixelRatioProvider).value(), ratio);

    const std::size_t before = host().regionUpdates().size();
    ASSERT_TRUE(test::waitFor(preferences().setUiScale(1.5)));
    ASSERT_TRUE(waitUntil([&] { return host().regionUpdates().size() > before; }));
    EXPECT_EQ(host().regionUpdates().back().front().rect,
              QRectF(27 * ratio, 27 * ratio, 84 * ratio, 84 * ratio));
}

TEST_F(BrindlexAppTest, TheTraysExitHidesTheWindowAndEndsWithCodeZero) {
    makeApp();
    app->show();
    ASSERT_TRUE(waitUntil([&] { return host().showCount() >= 1; }));
    host().emitTrayAction(QStringLiteral("exit"));
    ASSERT_TRUE(waitUntil([&] { return !exitCodes.empty(); }));
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    EXPECT_EQ(host().hideCount(), 1);
    EXPECT_TRUE(container.read(appExitRequestedProvider).value());
}

}  // namespace
}  // namespace quillon::test
