/*
 * Drives the application's root widget against a fake window host and a provider container, and
 * checks exit requests, text scale, theme changes and the clickable region. Tests put state into
 * the container, build the root with makeApp, change a preference and wait until it is stored,
 * then read the widget, the current theme or the host's record. State set before makeApp counts as
 * the starting state, so that order matters. The theme animation tests add a clock that stands
 * still and step the transition by hand, on windows both shown and not shown, since the two change
 * colours in different ways.
 */
#include "app/app.h"
#include "app/core/window/fake_windows_host.h"
#include "app/features/floating_ui/floating_shell_controller.h"
#include "app/features/floating_ui/notice_service.h"
#include "app/features/floating_ui/widgets/base/animation_switch.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant.h"
#include "app/features/floating_ui/widgets/theme/text_styles.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/theme/theme_cross_fade.h"
#include "tests/app/startup/startup_fixture.h"

#include <QAnimationDriver>
#include <QLocale>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace quillon::test {
namespace {

class BrindlexAppTest : public StartupFixture {
protected:
    // Runs before the test body, so the preferences file is set up before makeApp or a first read
    // of the preferences.
    BrindlexAppTest() { usePreferencesFile(); }

    void makeApp() {
        // Records the exit code instead of ending the process, so a test can go on after an exit
        // request and count the calls.
        app = std::make_unique<BrindlexApp>(container, [this](int code) { exitCodes.push_back(code); });
        app->resize(420, 700);
    }

    // The cast is unchecked: it holds as long as the fixture's container supplies the fake for
    // windowsHostProvider.
    FakeWindowsHost& host() { return static_cast<FakeWindowsHost&>(container.read(windowsHostProvider)); }
    UiPreferencesController& preferences() { return container.read(uiPreferencesProvider); }

    std::vector<int> exitCodes;
    // Declared after exitCodes, and so destroyed before it, because the callback held by the app
    // writes to that vector.
    std::unique_ptr<BrindlexApp> app;  // goes before the container
};

// The value in initial is set before the app exists, those in values after it; exits lists the
// codes expected from the whole sequence.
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

// An exit follows a change from false to true, not the value itself. In trueFalseTrue the request
// rises twice and gives {0, 0}; in trueTwice the second set changes nothing and gives {0}; in
// alreadyTrueAtStart the app sees no change and gives none.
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
    // The text style's size is a fraction while a font's pixel size is a whole number, so the
    // expected value is rounded in the same way throughout these tests.
    EXPECT_EQ(base, static_cast<int>(std::lround(TextStyles::forScale(1.0).bodyMedium.size)));
    ASSERT_TRUE(test::waitFor(preferences().setUiScale(1.3)));
    EXPECT_EQ(app->font().pixelSize(), static_cast<int>(std::lround(TextStyles::forScale(1.3).bodyMedium.size)));
    EXPECT_EQ(app->assistant()->font().pixelSize(), app->font().pixelSize()) << "the views inherit it";
    EXPECT_DOUBLE_EQ(Theme::current().uiScale(), 1.3);
}

// This fixture leaves the animation switch alone and expects the target colours as soon as the
// preference is stored; the steps in between are covered by ThemeAnimationTest.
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

// The assistant on the fakes, as the application runs without the host program: the shell
// places the window and shows it, and the root publishes the orb where the layout put it.
TEST_F(BrindlexAppTest, ShowsTheWindowAndPublishesTheOrbAsTheOnlyClickableRegion) {
    makeApp();
    app->show();
    FloatingShellController& shell = container.read(floatingShellProvider);
    // The layout arrives through the event loop. orbRegion dereferences it without a check, so
    // this wait has to come first.
    ASSERT_TRUE(waitUntil([&] { return host().showCount() >= 1 && shell.state().layout().has_value(); }));
    const double ratio = app->devicePixelRatioF();
    // The layout is in logical pixels and the host's region in device pixels, hence the ratio on
    // both position and side. With a ratio of 1.5 the 56 pixel orb is 84 wide at scale 1.0 and
    // 109.2 at scale 1.3. The offset is read anew on each call, so the expectation follows the orb
    // if the layout moves it.
    const auto orbRegion = [&](double uiScale) {
        const QPointF at = shell.state().layout()->orbOffset;
        const double side = 56 * uiScale;
        return QRectF(at.x() * ratio, at.y() * ratio, side * ratio, side * ratio);
    };
    ASSERT_TRUE(waitUntil([&] {
        return !host().regionUpdates().empty() && host().regionUpdates().back().size() == 1 &&
               host().regionUpdates().back().front().rect == orbRegion(1.0);
    })) << "the orb at the layout's place";
    EXPECT_EQ(container.read(devicePixelRatioProvider).value(), ratio);

    ASSERT_TRUE(test::waitFor(preferences().setUiScale(1.3)));
    // The region is published some time after the preference is stored, so the last update may
    // still be the old one at first. The earlier wait has already seen an update, which is why
    // back() is read here without the check for an empty list.
    ASSERT_TRUE(waitUntil([&] {
        return host().regionUpdates().back().size() == 1 && host().regionUpdates().back().front().rect == orbRegion(1.3);
    })) << "the orb grows with the UI scale";
}

// The orb alone takes no sheet: the controls' geometry sheet comes with the frame, at the UI scale
// of that moment, and follows the scale from then on.
TEST_F(BrindlexAppTest, TakesTheGeometrySheetWithTheFrameAtTheScaleOfThatMoment) {
    makeApp();
    EXPECT_TRUE(app->styleSheet().isEmpty());
    ASSERT_TRUE(test::waitFor(preferences().setUiScale(1.3)));
    EXPECT_TRUE(app->styleSheet().isEmpty()) << "a new scale with the orb alone";
    EXPECT_EQ(app->font().pixelSize(), static_cast<int>(std::lround(TextStyles::forScale(1.3).bodyMedium.size)));

    // Posting a notice is the way these tests bring up the panel without user input; the panel is
    // expected to exist when post returns.
    container.read(noticeProvider).post(QStringLiteral("Copied."));
    ASSERT_NE(app->assistant()->panel(), nullptr);
    // The first comparison ties the sheet to the current theme, the second to a theme built
    // separately at 1.3. Together they catch a sheet and a current theme that agree on a stale
    // scale.
    EXPECT_EQ(app->styleSheet(), Theme::current().geometryStyleSheet());
    EXPECT_EQ(app->styleSheet(), Theme::forBrightness(Theme::current().brightness(), 1.3).geometryStyleSheet());

    ASSERT_TRUE(test::waitFor(preferences().setUiScale(1.0)));
    EXPECT_EQ(app->styleSheet(), Theme::forBrightness(Theme::current().brightness(), 1.0).geometryStyleSheet());
}

TEST_F(BrindlexAppTest, AFrameMadeWithTheWindowHasTheSheetAtOnce) {
    // The notice has to be posted before makeApp: here the panel comes from state found at
    // construction, not from a change the app is told of later.
    container.read(noticeProvider).post(QStringLiteral("Copied."));
    makeApp();
    ASSERT_NE(app->assistant()->panel(), nullptr) << "a notice current at the start makes the frame";
    EXPECT_EQ(app->styleSheet(), Theme::current().geometryStyleSheet());
}

// Both changes between light and dark: light to dark, then back.
struct ThemeStep {
    ThemeMode mode;
    Brightness from;
    Brightness to;
};

// The animation clock of this thread, standing still: no real time moves a change while a test
// waits for the preferences; the test steps the change itself.
class StoppedAnimationDriver : public QAnimationDriver {
public:
    qint64 elapsed() const override { return 0; }
};

class ThemeAnimationTest : public BrindlexAppTest {
protected:
    ThemeAnimationTest() { clock.install(); }
    // The app belongs to the base fixture and would outlive the clock, a member of this class. It
    // is therefore destroyed by hand while the driver is still installed. The animation switch is
    // state shared between tests, so it goes back to having no override.
    ~ThemeAnimationTest() override {
        app.reset();
        clock.uninstall();
        AnimationSwitch::setRepeatingEnabled(std::nullopt);
    }

    StoppedAnimationDriver clock;

    // Moves the change `ms` further on.
    void advance(int ms) {
        QVariantAnimation* transition = app->themeTransition();
        transition->setCurrentTime(transition->currentTime() + ms);
    }

    static ColorScheme scheme(Brightness brightness) { return ColorScheme::forBrightness(brightness); }
    // The colour the root's palette holds, not the pixels on screen: while a cover blends the
    // pictures, this is already the new theme's colour.
    QColor shown() const { return app->palette().color(QPalette::Window); }

    // Checks that the change has started, then pauses it, so that from here on its time moves
    // through advance. Later checks in the same test therefore compare with Stopped and not with
    // Running. The check is non-fatal because GoogleTest's ASSERT macros need a function that
    // returns void.
    QVariantAnimation* runningTransition() {
        QVariantAnimation* transition = app->themeTransition();
        EXPECT_EQ(transition->state(), QAbstractAnimation::Running);
        transition->pause();
        return transition;
    }

    // The window's views, in no particular order (the cover, made with the first change and
    // raised above the others, is not one of them).
    QList<QWidget*> views() const {
        QList<QWidget*> all = app->findChildren<QWidget*>();
        all.removeAll(app->themeCrossFade());
        std::sort(all.begin(), all.end());
        return all;
    }

    // A shown window's change to dark, `ms` into its blend (the animation paused).
    void blendToDarkOnAShownWindow(int ms) {
        AnimationSwitch::setRepeatingEnabled(true);
        makeApp();
        app->show();
        ASSERT_TRUE(waitUntil([&] { return host().showCount() >= 1; }));
        ASSERT_TRUE(test::waitFor(preferences().setThemeMode(ThemeMode::dark)));
        ASSERT_TRUE(waitUntil([&] { return app->themeTransition()->state() == QAbstractAnimation::Running; }));
        runningTransition();
        advance(ms);
        ASSERT_TRUE(app->themeCrossFade()->covering());
    }

    // Expects each channel on the straight line between the two colours at t, give or take 1 for
    // rounding. From 200 to 100 at 0.5 the expected value is 150, and 149 to 151 pass. Alpha is
    // not compared.
    static void expectBetween(const QColor& actual, const QColor& from, const QColor& to, double t,
                              const char* what) {
        EXPECT_NEAR(actual.red(), from.red() + (to.red() - from.red()) * t, 1.0) << what;
        EXPECT_NEAR(actual.green(), from.green() + (to.green() - from.green()) * t, 1.0) << what;
        EXPECT_NEAR(actual.blue(), from.blue() + (to.blue() - from.blue()) * t, 1.0) << what;
    }
};

TEST_F(ThemeAnimationTest, FadesThePaletteAndTheCurrentThemeTogetherOverAFixedSheetAndEndsOnTheTarget) {
    AnimationSwitch::setRepeatingEnabled(true);
    makeApp();
    // A notice makes the frame (hidden while the orb shows alone), and with it the window's sheet.
    container.read(noticeProvider).post(QStringLiteral("Copied."));
    ASSERT_NE(app->assistant()->panel(), nullptr);
    // The order matters: the app starts light, and the second step begins where the first one
    // ended. Both run on the same window, so the return is checked with the cover, sheet and
    // transition already in place.
    for (const ThemeStep step : {ThemeStep{ThemeMode::dark, Brightness::light, Brightness::dark},
                                 ThemeStep{ThemeMode::light, Brightness::dark, Brightness::light}}) {
        SCOPED_TRACE(step.to == Brightness::dark ? "to dark" : "to light");
        ASSERT_TRUE(test::waitFor(preferences().setThemeMode(step.mode)));
        QVariantAnimation* transition = runningTransition();
        EXPECT_EQ(transition->duration(), 200);
        // At time 0 the old colours must still show; a jump to the target at the start would fail
        // here.
        EXPECT_EQ(shown(), scheme(step.from).surface);
        EXPECT_EQ(Theme::current().colors().primary, scheme(step.from).primary);

        advance(100);
        expectBetween(shown(), scheme(step.from).surface, scheme(step.to).surface, 0.5, "palette window");
        expectBetween(app->palette().color(QPalette::Highlight), scheme(step.from).primary, scheme(step.to).primary,
                      0.5, "palette highlight");
        expectBetween(Theme::current().colors().primary, scheme(step.from).primary, scheme(step.to).primary, 0.5,
                      "current primary");
        // Painted views and standard controls show the same in-between colours.
        EXPECT_EQ(app->palette().color(QPalette::Highlight), Theme::current().colors().primary);
        // The standard controls take their colours through the palette and the look-alikes; the
        // window's sheet holds their geometry only and stays.
        EXPECT_EQ(app->styleSheet(), Theme::current().geometryStyleSheet());
        EXPECT_EQ(app->assistant()->palette().color(QPalette::Window), shown()) << "the views inherit it";

        // The second 100 ms completes the 200. The end is compared with a theme built for the
        // target, exactly and without a tolerance, so no rounding left over from the blend may
        // remain.
        advance(100);
        EXPECT_EQ(transition->state(), QAbstractAnimation::Stopped);
        const Theme target = Theme::forBrightness(step.to);
        EXPECT_EQ(Theme::current(), target);
        EXPECT_EQ(shown(), target.colors().surface);
        EXPECT_EQ(app->palette().color(QPalette::Highlight), target.colors().primary);
        EXPECT_EQ(app->styleSheet(), target.geometryStyleSheet());
    }
}

// Every themed view updates in place from the current theme: a frame of the change keeps the
// window's widgets and tells each listener once. (A window never shown has no pixels to blend:
// its colours step through the views.)
TEST_F(ThemeAnimationTest, AStepRestylesTheWidgetsInPlaceAndNotifiesOncePerFrame) {
    AnimationSwitch::setRepeatingEnabled(true);
    makeApp();
    int notified = 0;
    auto listener = Theme::listen([&](const Theme&) { ++notified; });
    const QList<QWidget*> before = views();
    EXPECT_EQ(app->themeCrossFade(), nullptr) << "made with the first change";

    ASSERT_TRUE(test::waitFor(preferences().setThemeMode(ThemeMode::dark)));
    ASSERT_EQ(runningTransition()->currentTime(), 0);
    EXPECT_FALSE(app->themeCrossFade()->covering());
    // Counting starts after the change has begun, so notifications from its start are left out.
    // The steps reach 50, 100, 100 and 150 ms: three different times, and still short of the end
    // at 200.
    notified = 0;
    for (int ms : {50, 50, 0, 50}) advance(ms);
    EXPECT_EQ(notified, 3) << "one per new frame; a repeated time changes nothing";
    EXPECT_EQ(views(), before);
}

// On a shown window the views take the new theme once, beneath a cover that blends the old
// picture into the new one on the animation and then gives the window back.
TEST_F(ThemeAnimationTest, OnAShownWindowTheViewsTakeTheNewThemeOnceBeneathABlend) {
    AnimationSwitch::setRepeatingEnabled(true);
    makeApp();
    app->show();
    ASSERT_TRUE(waitUntil([&] { return host().showCount() >= 1; }));
    int notified = 0;
    auto listener = Theme::listen([&](const Theme&) { ++notified; });
    const QList<QWidget*> before = views();
    const Theme dark = Theme::forBrightness(Brightness::dark);

    ASSERT_TRUE(test::waitFor(preferences().setThemeMode(ThemeMode::dark)));
    ThemeCrossFade* cover = app->themeCrossFade();
    // The cover is active as soon as the preference is stored, but the transition starts later,
    // after some turns of the event loop. That is why the next check waits for it.
    EXPECT_TRUE(cover->active());
    ASSERT_TRUE(waitUntil([&] { return app->themeTransition()->state() == QAbstractAnimation::Running; }))
        << "the blend starts once the old picture is copied and the new one painted";
    EXPECT_TRUE(cover->covering());
    EXPECT_TRUE(cover->prepared());
    EXPECT_EQ(Theme::current(), dark) << "the views beneath have the new theme";
    EXPECT_EQ(shown(), dark.colors().surface);
    // The count is not reset in this test, so it includes the start of the change: the one
    // notification is the switch to the dark theme beneath the cover, and the blend adds none.
    EXPECT_EQ(notified, 1);
    runningTransition();
    advance(100);
    EXPECT_DOUBLE_EQ(cover->blend(), 0.5);
    advance(100);
    EXPECT_EQ(app->themeTransition()->state(), QAbstractAnimation::Stopped);
    // The cover may go a little after the animation has stopped, so this is waited for and not
    // checked at once.
    ASSERT_TRUE(waitUntil([&] { return !cover->covering(); })) << "the window is given back";
    EXPECT_TRUE(cover->isHidden());
    EXPECT_EQ(notified, 1) << "one new theme for the whole change";
    EXPECT_EQ(Theme::current(), dark);
    EXPECT_EQ(views(), before);
}

// A new scale during a blend: the pictures hold the old text, so the new theme shows whole at
// once; a preference that changes no theme leaves the blend alone.
TEST_F(ThemeAnimationTest, OnAShownWindowANewUiScaleDuringTheBlendShowsTheNewThemeAtOnce) {
    ASSERT_NO_FATAL_FAILURE(blendToDarkOnAShownWindow(100));
    ThemeCrossFade* cover = app->themeCrossFade();

    // The control case comes first, while the blend is still up: storing an unrelated preference
    // must not end it. After the scale change there would be no blend left to test this on.
    ASSERT_TRUE(test::waitFor(preferences().setOrbPosition(QPointF(40, 60))));
    EXPECT_TRUE(cover->covering()) << "not a change of theme";

    ASSERT_TRUE(test::waitFor(preferences().setUiScale(1.3)));
    EXPECT_FALSE(cover->covering());
    EXPECT_EQ(app->themeTransition()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(Theme::current(), Theme::forBrightness(Brightness::dark, 1.3));
    EXPECT_EQ(app->font().pixelSize(), static_cast<int>(std::lround(TextStyles::forScale(1.3).bodyMedium.size)));
}

// The pictures are of the old size: a resize during the blend ends it, and the animation's last
// steps keep the new theme rather than stepping colours from anywhere.
TEST_F(ThemeAnimationTest, OnAShownWindowAResizeDuringTheBlendShowsTheNewThemeForTheRestOfIt) {
    const Theme dark = Theme::forBrightness(Brightness::dark);
    ASSERT_NO_FATAL_FAILURE(blendToDarkOnAShownWindow(50));

    // The resize takes the cover away at once but leaves the transition at 50 ms. The two steps
    // below bring it to 100 and then to 200, and neither may put an in-between colour back into
    // the palette or the current theme.
    app->resize(app->width() + 30, app->height());
    EXPECT_FALSE(app->themeCrossFade()->active());
    advance(50);
    EXPECT_EQ(Theme::current(), dark);
    EXPECT_EQ(shown(), dark.colors().surface);
    advance(100);
    EXPECT_EQ(app->themeTransition()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(Theme::current(), dark);
}

// A resize as the change starts, whatever step it is at (the old picture being copied, the cover
// up or the new picture being painted), still ends on the new theme.
TEST_F(ThemeAnimationTest, OnAShownWindowAResizeAsTheChangeStartsStillEndsOnTheNewTheme) {
    AnimationSwitch::setRepeatingEnabled(true);
    makeApp();
    app->show();
    ASSERT_TRUE(waitUntil([&] { return host().showCount() >= 1; }));
    // The number of event loop turns before the resize chooses how far the start has got. Each
    // round flips the mode the last one ended on, so the rounds go dark, light, dark, light, dark,
    // and the growing width makes every resize a real one.
    for (const int turns : {0, 1, 2, 4, 8}) {
        SCOPED_TRACE("resized after " + std::to_string(turns) + " turns");
        const bool dark = !app->isDark();
        ASSERT_TRUE(test::waitFor(preferences().setThemeMode(dark ? ThemeMode::dark : ThemeMode::light)));
        for (int turn = 0; turn < turns; ++turn) QCoreApplication::processEvents();
        app->resize(app->width() + 10, app->height());
        const Theme target = Theme::forBrightness(dark ? Brightness::dark : Brightness::light);
        // The condition also drives the change. The clock stands still, so a running transition
        // would not end by itself; each poll moves it on by 50 ms, four polls at most for the 200.
        // The theme is part of the condition because an inactive cover and a stopped transition do
        // not show by themselves which theme was reached.
        ASSERT_TRUE(waitUntil([&] {
            if (app->themeTransition()->state() == QAbstractAnimation::Running) advance(50);
            return !app->themeCrossFade()->active() &&
                   app->themeTransition()->state() == QAbstractAnimation::Stopped && Theme::current() == target;
        }));
        EXPECT_EQ(shown(), target.colors().surface);
    }
}

TEST_F(ThemeAnimationTest, ASecondChangeDuringAChangeStartsFromTheColoursOnScreen) {
    AnimationSwitch::setRepeatingEnabled(true);
    makeApp();
    ASSERT_TRUE(test::waitFor(preferences().setThemeMode(ThemeMode::dark)));
    runningTransition();
    advance(100);
    const QColor middleSurface = shown();
    const QColor middlePrimary = Theme::current().colors().primary;
    // Makes sure the first change has left its starting point; otherwise the check below for no
    // jump would prove nothing.
    ASSERT_NE(middleSurface, scheme(Brightness::light).surface);

    ASSERT_TRUE(test::waitFor(preferences().setThemeMode(ThemeMode::light)));
    EXPECT_EQ(runningTransition()->currentTime(), 0) << "the change starts again, for the whole time";
    EXPECT_EQ(shown(), middleSurface) << "no jump to either end";
    EXPECT_EQ(Theme::current().colors().primary, middlePrimary);

    // The way back is measured from the middle colour, not from dark. A channel of 250 in light
    // and 50 in dark stands at 150 when the second change starts, at 200 after this step and at
    // 250 after the last one.
    advance(100);
    expectBetween(shown(), middleSurface, scheme(Brightness::light).surface, 0.5, "palette window");
    expectBetween(Theme::current().colors().primary, middlePrimary, scheme(Brightness::light).primary, 0.5,
                  "current primary");

    advance(100);
    EXPECT_EQ(Theme::current(), Theme::forBrightness(Brightness::light));
    EXPECT_EQ(shown(), scheme(Brightness::light).surface);
}

TEST_F(ThemeAnimationTest, ANewUiScaleDuringAChangeResizesTheTextAtOnceAndTheColoursGoOn) {
    AnimationSwitch::setRepeatingEnabled(true);
    makeApp();
    ASSERT_TRUE(test::waitFor(preferences().setThemeMode(ThemeMode::dark)));
    QVariantAnimation* transition = runningTransition();
    advance(100);
    const QColor middle = shown();

    ASSERT_TRUE(test::waitFor(preferences().setUiScale(1.3)));
    // The transition was paused above, so Running cannot be expected here. That it kept its time
    // shows below, where another 100 ms is enough to finish it; a restart would need 200.
    EXPECT_NE(transition->state(), QAbstractAnimation::Stopped) << "the same change goes on";
    EXPECT_DOUBLE_EQ(Theme::current().uiScale(), 1.3);
    EXPECT_EQ(app->font().pixelSize(), static_cast<int>(std::lround(TextStyles::forScale(1.3).bodyMedium.size)));
    EXPECT_EQ(shown(), middle);

    advance(100);
    EXPECT_EQ(transition->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(Theme::current(), Theme::forBrightness(Brightness::dark, 1.3));
}

TEST_F(ThemeAnimationTest, AppliesTheNewThemeAtOnceWithTheAnimationSwitchOff) {
    AnimationSwitch::setRepeatingEnabled(false);
    makeApp();
    ASSERT_TRUE(test::waitFor(preferences().setThemeMode(ThemeMode::dark)));
    // The transition object exists even with the switch off, so it can be asked for its state; the
    // colours are at the target without a call to advance.
    EXPECT_NE(app->themeTransition()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(shown(), scheme(Brightness::dark).surface);
    EXPECT_EQ(Theme::current(), Theme::forBrightness(Brightness::dark));
}

// The switch is on here, so what keeps the transition from running is that no colour changes.
TEST_F(ThemeAnimationTest, AChangeOfTheUiScaleAloneIsNotAnimated) {
    AnimationSwitch::setRepeatingEnabled(true);
    makeApp();
    ASSERT_TRUE(test::waitFor(preferences().setUiScale(1.25)));
    EXPECT_NE(app->themeTransition()->state(), QAbstractAnimation::Running);
    EXPECT_DOUBLE_EQ(Theme::current().uiScale(), 1.25);
}

TEST_F(BrindlexAppTest, TheTraysExitHidesTheWindowAndEndsWithCodeZero) {
    makeApp();
    app->show();
    ASSERT_TRUE(waitUntil([&] { return host().showCount() >= 1; }));
    // The tray action travels through the event loop to the exit request and from there to the
    // callback, so the code is waited for. By the time it arrives the window must have been
    // hidden, once.
    host().emitTrayAction(QStringLiteral("exit"));
    ASSERT_TRUE(waitUntil([&] { return !exitCodes.empty(); }));
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    EXPECT_EQ(host().hideCount(), 1);
    EXPECT_TRUE(container.read(appExitRequestedProvider).value());
}

}  // namespace
}  // namespace quillon::test
