// The orb's looks as a pure frame, its animations and gestures; the panel frame's drag bar, grip,
// size menu, clipping and shadow; on the real shell controller, the fake window host and a real
// preference file where the shell takes part.
#include "app/core/kit/async.h"
#include "app/features/floating_ui/models/floating_metrics.h"
#include "app/features/floating_ui/widgets/base/animation_switch.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant.h"
#include "app/features/floating_ui/widgets/shell/floating_assistant_panel.h"
#include "app/features/floating_ui/widgets/shell/orb_frame.h"
#include "app/features/floating_ui/widgets/shell/orb_painter.h"
#include "app/features/floating_ui/widgets/shell/orb_view.h"
#include "app/features/floating_ui/widgets/shell/panel_size_menu_button.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "tests/app/features/floating_ui/shell/shell_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace quillon::test {
namespace {

// The event goes straight to the target, with no hit test and no mouse grab by Qt. The caller must
// therefore state the buttons as Qt would report them after the event: a press includes the button
// just pressed, a release leaves out the one just let go.
void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // Offset from the mapped origin: mapping each point would round it to device pixels.
    QMouseEvent event(type, at, target->mapToGlobal(QPointF(0, 0)) + at, button, buttons, Qt::NoModifier);
    // sendEvent delivers synchronously, so the event can live on the stack and the target's
    // handlers have run by the time a test checks its counters.
    QApplication::sendEvent(target, &event);
}

// ---- The frame function ----------------------------------------------------------------------

struct FrameCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the suite and hold
    // only characters googletest accepts there.
    const char* name;
    OrbFrameInput input;
    double scale;
    OrbColorRole accent;
    // Expected glow opacity, glow blur and glow spread, in this order.
    double g, d, e;
    // Compared as a whole bit mask, so an extra layer fails a case just as a missing one does.
    unsigned layers;
    Icon icon;
};

class OrbFrameTest : public testing::TestWithParam<FrameCase> {};

// Calls the pure function once per table row, without a widget. The accent is compared as a role
// and not as a colour, so the rows do not depend on the scheme's actual hues.
TEST_P(OrbFrameTest, GivesTheScaleAccentGlowLayersAndIcon) {
    const FrameCase& c = GetParam();
    const OrbFrame frame = orbFrame(c.input, ColorScheme::forBrightness(Brightness::light));
    // The tolerance absorbs floating-point rounding in products such as 0.90 * 1.04.
    EXPECT_NEAR(frame.scale, c.scale, 1e-9);
    EXPECT_EQ(frame.accent, c.accent);
    EXPECT_NEAR(frame.glowOpacity, c.g, 1e-9);
    EXPECT_NEAR(frame.glowBlur, c.d, 1e-9);
    EXPECT_NEAR(frame.glowSpread, c.e, 1e-9);
    EXPECT_EQ(frame.layers, c.layers);
    EXPECT_EQ(frame.icon, c.icon);
}

constexpr unsigned kIdleLayers = kOrbHalo | kOrbGlow | kOrbBody | kOrbBadge;
// An open panel takes away the halo and keeps the badge.
constexpr unsigned kOpenLayers = kOrbGlow | kOrbBody | kOrbBadge;
// Recording drops both halo and badge and adds the pulse. The busy arc is absent too, even when
// the orb is also busy.
constexpr unsigned kRecordingLayers = kOrbGlow | kOrbBody | kOrbRecordPulse;

// The idle rows fix a straight line in the breath: scale 0.90 + 0.14b, opacity 0.16 + 0.22b, blur
// 10 + 14b, spread -0.5 + 2.8b, so b = 0.5 gives 0.97, 0.27, 17 and 0.9. Hover and press multiply
// the scale, to 0.936 and 0.864 at rest. Expanded holds the scale at 1.0 while its glow still
// follows the breath. Recording has a glow of its own and wins over busy, which is why the last
// two rows expect the same numbers.
INSTANTIATE_TEST_SUITE_P(
    Looks, OrbFrameTest,
    testing::Values(
        FrameCase{"idleAt0", {.breath = 0}, 0.90, OrbColorRole::primary, 0.16, 10, -0.5, kIdleLayers, Icon::autoAwesome},
        FrameCase{"idleAtHalf", {.breath = 0.5}, 0.97, OrbColorRole::primary, 0.27, 17, 0.9, kIdleLayers,
                  Icon::autoAwesome},
        FrameCase{"idleAt1", {.breath = 1}, 1.04, OrbColorRole::primary, 0.38, 24, 2.3, kIdleLayers, Icon::autoAwesome},
        FrameCase{"hovered", {.breath = 0, .hovered = true}, 0.90 * 1.04, OrbColorRole::primary, 0.30, 10, -0.5,
                  kIdleLayers, Icon::autoAwesome},
        FrameCase{"pressed", {.breath = 0, .pressed = true}, 0.90 * 0.96, OrbColorRole::primary, 0.16, 10, -0.5,
                  kIdleLayers, Icon::autoAwesome},
        FrameCase{"expanded", {.looks = {.expanded = true}, .breath = 0.5}, 1.0, OrbColorRole::primary, 0.27, 17, 0.9,
                  kOpenLayers, Icon::autoAwesome},
        FrameCase{"busy", {.looks = {.busy = true}, .breath = 0, .spin = 0.5}, 0.90, OrbColorRole::tertiary, 0.26, 10,
                  -0.5, kIdleLayers | kOrbBusyArc, Icon::autoAwesome},
        FrameCase{"recording", {.looks = {.recording = true}, .breath = 0.3}, 1.0, OrbColorRole::error, 0.34, 18, 1.5,
                  kRecordingLayers, Icon::mic},
        FrameCase{"recordingAndBusy", {.looks = {.recording = true, .busy = true}, .breath = 0.3}, 1.0,
                  OrbColorRole::error, 0.34, 18, 1.5, kRecordingLayers, Icon::mic}),
    [](const auto& info) { return std::string(info.param.name); });

// Each role is replaced separately: tertiary by secondary, the container fill by primary together
// with its onPrimary foreground, and the shadow by plain black.
TEST(OrbFrameFallbacks, ATemeWithoutTertiaryContainerOrShadowFallsBack) {
    ColorScheme scheme = ColorScheme::forBrightness(Brightness::dark);
    // A default-constructed QColor is invalid, which is different from transparent, and stands
    // here for a role the theme does not define.
    scheme.tertiary = QColor();
    scheme.primaryContainer = QColor();
    scheme.shadow = QColor();
    const OrbFrame busy = orbFrame({.looks = {.busy = true}}, scheme);
    EXPECT_EQ(busy.accent, OrbColorRole::secondary);
    EXPECT_EQ(busy.arc, OrbColorRole::secondary);
    EXPECT_EQ(busy.fill, OrbColorRole::primary);
    EXPECT_EQ(busy.foreground, OrbColorRole::onPrimary);
    EXPECT_EQ(busy.shadow, OrbColorRole::black);
    // The black role must resolve to a real colour although the scheme's own shadow is invalid.
    EXPECT_EQ(orbColor(busy.shadow, scheme), QColor(Qt::black));
    // Spin counts full turns: 0.25 of 360 degrees is 90.
    const OrbFrame arc = orbFrame({.looks = {.busy = true}, .spin = 0.25}, scheme);
    EXPECT_DOUBLE_EQ(arc.arcStartDegrees, 90);
}

// ---- Animations and gestures of a lone orb ----------------------------------------------------

class OrbViewTest : public testing::Test {
protected:
    // Builds the orb as a child of a shown window, with callbacks that only count. They read the
    // members through this when they run, so using orb inside onDragStart is fine although orb is
    // assigned only after the lambdas are made.
    void SetUp() override {
        window.resize(300, 300);
        orb = new OrbView({.onTap = [this] { ++taps; },
                           .onDragStart = [this] {
                               ++starts;
                               grabAtStart = orb->grabOffset();
                           },
                           .onDragUpdate = [this] { ++updates; },
                           .onDragEnd = [this] { ++ends; }},
                          &window);
        // The 100 pixel offset leaves room inside the window for what the orb paints outside its
        // own 56 pixel square.
        orb->setGeometry(100, 100, 56, 56);
        window.show();
    }
    // The switch is static and outlives the test, so it goes back to its unset state; otherwise
    // one test's choice would leak into the next.
    void TearDown() override { AnimationSwitch::setRepeatingEnabled(std::nullopt); }

    // Goes through QRectF because the integer QRect centre of a 56 pixel square is (27, 27), while
    // this gives (28, 28).
    QPointF centre() const { return QRectF(orb->rect()).center(); }
    // Takes the buttons already down before this press and adds the new one itself.
    void press(QPointF at, Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons held = Qt::NoButton) {
        sendMouse(orb, QEvent::MouseButtonPress, at, button, held | button);
    }
    // A move is caused by no button; passing NoButton for the held ones makes it a plain hover.
    void moveTo(QPointF at, Qt::MouseButtons held = Qt::LeftButton) {
        sendMouse(orb, QEvent::MouseMove, at, Qt::NoButton, held);
    }
    // Takes the buttons that stay down after this release, so the default describes the end of the
    // whole gesture.
    void release(QPointF at, Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons still = Qt::NoButton) {
        sendMouse(orb, QEvent::MouseButtonRelease, at, button, still);
    }

    QWidget window;
    // Owned by the window through Qt's parent link, so the fixture must not delete it.
    OrbView* orb = nullptr;
    int taps = 0, starts = 0, updates = 0, ends = 0;
    // Copied inside onDragStart, which proves the grab point is known by then and not only after
    // the first update.
    QPointF grabAtStart;
};

// The threshold is inclusive: 7.9 pixels is still a tap, exactly 8 starts a drag.
TEST_F(OrbViewTest, TellsATapFromADragAtEightPixels) {
    press(centre());
    moveTo(centre() + QPointF(7.9, 0));
    release(centre() + QPointF(7.9, 0));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(starts, 0);

    press(centre());
    // A single move both crosses the threshold and reports a position, so it raises starts and
    // updates together. The move to 12 then adds only an update.
    moveTo(centre() + QPointF(8, 0));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updates, 1) << "the move that starts the drag sends the first update";
    moveTo(centre() + QPointF(12, 0));
    release(centre() + QPointF(12, 0));
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(taps, 1) << "a drag is no tap";

    moveTo(centre() + QPointF(40, 0), Qt::NoButton);
    EXPECT_EQ(starts, 1) << "moves without a press never drag";
}

// A fast drag's first move lands far past the threshold; what the drag keeps under the pointer
// is the point the press grabbed, known before the drag starts, not where that move landed.
TEST_F(OrbViewTest, ADragKnowsThePointThePressGrabbedFromItsStart) {
    // The press is at (10, 20) and the only move lands 40 pixels right and 24 down of it, so a
    // grab point taken from the move could not pass for the right one.
    press(QPointF(10, 20));
    moveTo(QPointF(50, 44));
    ASSERT_EQ(starts, 1);
    EXPECT_EQ(grabAtStart, QPointF(10, 20));
    press(QPointF(30, 30), Qt::RightButton, Qt::LeftButton);
    EXPECT_EQ(orb->grabOffset(), QPointF(10, 20)) << "a second button joins the gesture";
    // The gesture lasts until both buttons are up. Without the second release, the next press
    // would join this gesture and keep the old grab point.
    release(QPointF(50, 44), Qt::LeftButton, Qt::RightButton);
    release(QPointF(50, 44), Qt::RightButton);

    press(QPointF(40, 12));
    EXPECT_EQ(orb->grabOffset(), QPointF(40, 12)) << "each gesture grabs anew";
    release(QPointF(40, 12));
}

// A gesture runs from the first button down to the last button up, and the tap comes with that
// last release, whichever button it is.
TEST_F(OrbViewTest, AnyButtonTapsAndTwoButtonsMakeOneGesture) {
    press(centre(), Qt::RightButton);
    release(centre(), Qt::RightButton);
    EXPECT_EQ(taps, 1);

    press(centre(), Qt::LeftButton);
    press(centre(), Qt::RightButton, Qt::LeftButton);
    release(centre(), Qt::LeftButton, Qt::RightButton);
    EXPECT_EQ(taps, 1) << "a button still held";
    release(centre(), Qt::RightButton);
    EXPECT_EQ(taps, 2);
}

// The parameter is the event that takes the press away from the orb before a release arrives.
class LostPressTest : public OrbViewTest, public testing::WithParamInterface<QEvent::Type> {};

// A drag that loses its press must still end exactly once, or its owner would stay in the dragging
// state. The late release that may follow must add neither a second end nor a tap.
TEST_P(LostPressTest, EndsADragAndTapsNothing) {
    press(centre());
    moveTo(centre() + QPointF(10, 0));
    ASSERT_EQ(starts, 1);
    // Hiding is done for real through the window, so the orb is truly invisible afterwards; the
    // other two ways are sent as bare events.
    if (GetParam() == QEvent::Hide) {
        window.hide();
    } else {
        QEvent lost(GetParam());
        QApplication::sendEvent(orb, &lost);
    }
    EXPECT_EQ(ends, 1);
    release(centre());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(taps, 0);

    // Matters after the Hide case only; in the others the window is already visible and this
    // changes nothing.
    window.show();
    press(centre());
    // The second half uses UngrabMouse whatever the parameter is. The pointer has not moved, so
    // there is no drag to end, and ends keeps its value of 1 from the first half.
    QEvent lost(QEvent::UngrabMouse);
    QApplication::sendEvent(orb, &lost);
    release(centre());
    EXPECT_EQ(taps, 0) << "a lost press that never dragged does nothing";
    EXPECT_EQ(ends, 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, LostPressTest,
                         testing::Values(QEvent::Hide, QEvent::UngrabMouse, QEvent::WindowDeactivate));

TEST_F(OrbViewTest, TheAnimationsRunAsTheLooksAllowAndPauseWhileHidden) {
    // Forces repeating animations on, so the result does not hang on the default.
    AnimationSwitch::setRepeatingEnabled(true);
    struct Step {
        OrbLooks looks;
        bool breath;
        bool spin;
    };
    // The rows follow two rules: the breath runs unless the orb is expanded without recording, and
    // the spin runs while busy and not recording. They are applied to one orb in turn, so starting
    // and stopping between states is covered as well.
    const std::vector<Step> steps = {
        {{}, true, false},
        {{.busy = true}, true, true},
        {{.expanded = true, .busy = true}, false, true},
        {{.expanded = true}, false, false},
        {{.expanded = true, .recording = true}, true, false},
        {{.expanded = true, .recording = true, .busy = true}, true, false},
        {{}, true, false},
    };
    for (const Step& step : steps) {
        orb->setLooks(step.looks);
        // Labels a failure with three digits for expanded, recording and busy: 101 is expanded and
        // busy.
        const std::string at = std::to_string(step.looks.expanded) + std::to_string(step.looks.recording) +
                               std::to_string(step.looks.busy);
        EXPECT_EQ(orb->breathRunning(), step.breath) << at;
        EXPECT_EQ(orb->spinRunning(), step.spin) << at;
        // A stopped animation must go back to its rest value rather than freeze mid-way, or the
        // still orb would look different each time it stops.
        if (!step.breath) {
            EXPECT_DOUBLE_EQ(orb->breathValue(), OrbView::kBreathRestValue) << at;
        }
        if (!step.spin) {
            EXPECT_DOUBLE_EQ(orb->spinValue(), 0) << at;
        }
    }

    orb->setLooks({.busy = true});
    window.hide();
    EXPECT_FALSE(orb->breathRunning());
    EXPECT_FALSE(orb->spinRunning());
    // Looks set while hidden are only remembered; showing the window then starts both animations,
    // as the busy state asks.
    orb->setLooks({.busy = true});
    EXPECT_FALSE(orb->breathRunning()) << "a new state does not wake a hidden orb";
    window.show();
    EXPECT_TRUE(orb->breathRunning());
    EXPECT_TRUE(orb->spinRunning());
}

// The breath phase the orb is drawn with, at each paint of its paint box.
class PhaseAtPaint : public QObject {
public:
    // An event filter sees the paint event before the paint box handles it, so the phase is read
    // at the moment of drawing.
    explicit PhaseAtPaint(OrbView* orb) : _orb(orb) { orb->paintBox()->installEventFilter(this); }
    std::vector<double> phases;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) phases.push_back(_orb->frameInput().breath);
        // False lets the event through, so the box still paints.
        return false;
    }

private:
    OrbView* _orb;
};

// Drives the animation's clock by hand instead of waiting in real time, and counts how many ticks
// lead to a paint.
TEST_F(OrbViewTest, TheBreathIsDrawnAgainOnlyOnceItsPhaseHasMovedAStep) {
    AnimationSwitch::setRepeatingEnabled(true);
    orb->setLooks({});
    // Flushes the paints left from showing the window and setting the looks, so the recorder
    // starts with none pending.
    QApplication::processEvents();
    PhaseAtPaint painted(orb);
    // One way of the breath at 60 ticks a second takes the phase from 0 to 1 in 200 ticks.
    QVariantAnimation* breath = orb->breathAnimation();
    for (int ms = 0; ms <= OrbView::kBreathHalfPeriod.count(); ms += 16) {
        breath->setCurrentTime(ms);
        // Qt merges pending updates into one paint, so events must be processed after each tick
        // for paints to be counted tick by tick.
        QApplication::processEvents();
    }
    // The number of repaints expected if each came exactly one step after the last. With a step of
    // 0.02, for instance, this would be 50, and the bounds below would allow 30 to 52 paints.
    const double steps = 1 / OrbView::kBreathRepaintStep;
    EXPECT_GE(painted.phases.size(), static_cast<std::size_t>(steps * 0.6)) << "the orb still breathes";
    EXPECT_LE(painted.phases.size(), static_cast<std::size_t>(steps) + 2) << "not drawn on every tick";
    for (std::size_t i = 1; i < painted.phases.size(); ++i) {
        // A repaint waits for the first tick past the step, so a gap may overshoot one step, but
        // it must stay below two.
        EXPECT_LT(std::abs(painted.phases[i] - painted.phases[i - 1]), 2 * OrbView::kBreathRepaintStep)
            << "no visible jump at paint " << i;
    }
    ASSERT_FALSE(painted.phases.empty());
    EXPECT_GT(painted.phases.back(), 1 - OrbView::kBreathRepaintStep) << "the way ends where the breath does";

    // Anything else that changes the looks draws at once, whatever the phase.
    const std::size_t before = painted.phases.size();
    orb->setLooks({.busy = true});
    QApplication::processEvents();
    EXPECT_GT(painted.phases.size(), before);
}

// With the switch off, frameInput gives the fixed phases 0.5 and 0.35 even for a busy orb, which
// makes its picture repeatable for the pixel tests.
TEST_F(OrbViewTest, WithAnimationsOffTheFrameIsFixedAndNoTimerRuns) {
    AnimationSwitch::setRepeatingEnabled(false);
    orb->setLooks({.busy = true});
    EXPECT_FALSE(orb->breathRunning());
    EXPECT_FALSE(orb->spinRunning());
    EXPECT_DOUBLE_EQ(orb->frameInput().breath, 0.5);
    EXPECT_DOUBLE_EQ(orb->frameInput().spin, 0.35);
}

// The pixel at a logical position of a grabbed image.
QColor pixelAt(const QImage& image, QPointF logical) {
    // Scales logical to device pixels and truncates: at ratio 1.25, x = 28 reads column 35. The
    // position must lie inside the image.
    const double r = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(logical.x() * r), static_cast<int>(logical.y() * r));
}

// Straight-line distance in RGB with channels from 0 to 1, so black to white is about 1.73. Alpha
// is ignored and has to be checked separately.
double distance(QColor a, QColor b) {
    return std::hypot(a.redF() - b.redF(), a.greenF() - b.greenF(), a.blueF() - b.blueF());
}

TEST_F(OrbViewTest, PaintsBeyondItsSquareAndWhileRecordingShowsTheErrorRingWithoutBadge) {
    // Freezes the breath, so that the sampled points do not move between runs.
    AnimationSwitch::setRepeatingEnabled(false);
    Theme::setCurrent(Theme::forBrightness(Brightness::light));
    const ColorScheme& colors = Theme::current().colors();
    QWidget* box = orb->paintBox();
    // The box is larger than the orb by the paint margin on all four sides, since a widget cannot
    // paint outside its own rectangle and the glow reaches beyond the square.
    EXPECT_EQ(box->geometry(), orb->geometry().adjusted(-orbPaintMargin(56), -orbPaintMargin(56), orbPaintMargin(56),
                                                        orbPaintMargin(56)));
    const QPointF c = QRectF(box->rect()).center();
    // Half the square is 28 pixels, so at the recording scale of 1.0 this point lies one pixel
    // inside the top edge.
    const QPointF onBorder = c - QPointF(0, 27);
    const QPointF inBadge = c + QPointF(18, 18);

    const QImage idle = box->grab().toImage();
    EXPECT_LT(distance(pixelAt(idle, inBadge), colors.surface), 0.1) << "the badge";
    // 40 pixels above the centre is 12 beyond the square, where only a glow drawn outside it can
    // leave any alpha.
    EXPECT_GT(pixelAt(idle, c - QPointF(0, 40)).alpha(), 0) << "the glow outside the square";

    orb->setLooks({.recording = true, .busy = true});
    const QImage recording = box->grab().toImage();
    EXPECT_LT(distance(pixelAt(recording, onBorder), colors.error), 0.15) << "the ring in the error hue";
    // The same point that matched the surface colour while idle must no longer do so.
    EXPECT_GT(distance(pixelAt(recording, inBadge), colors.surface), 0.1) << "no badge";
}

// ---- The painter, at the pixel ratios the product meets --------------------------------------

class OrbPainterTest : public testing::TestWithParam<double> {
protected:
    // One busy frame at 56 logical pixels, centred in an image at the ratio under test.
    QImage paint(const OrbFrame& frame) const {
        const double ratio = GetParam();
        // Rounds up so a fractional size still fits: 150 * 1.25 = 187.5 becomes 188 pixels.
        const int side = static_cast<int>(std::ceil(kSide * ratio));
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        // Has to be set before the painter is opened, so that the painter works in logical
        // coordinates.
        image.setDevicePixelRatio(ratio);
        // A new QImage holds uninitialised memory, and the alpha checks need a clear background.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintOrb(painter, frame, scheme, centre(), kSize, ratio);
        return image;
    }
    QPointF centre() const { return {kSide / 2.0, kSide / 2.0}; }
    // The y axis points down, so growing angles run clockwise on screen and 90 degrees lies below
    // the centre.
    QPointF along(double degrees, double radius) const {
        const double a = degrees * std::numbers::pi / 180;
        return centre() + radius * QPointF(std::cos(a), std::sin(a));
    }

    static constexpr double kSize = 56;
    // Leaves 47 logical pixels around the 56 pixel orb for the glow.
    static constexpr double kSide = 150;
    const ColorScheme scheme = ColorScheme::forBrightness(Brightness::light);
};

TEST_P(OrbPainterTest, TheBodySitsOnTheCentreAndTheArcSweepsClockwiseFromItsStart) {
    const OrbFrame frame = orbFrame({.looks = {.busy = true}, .breath = 0.5, .spin = 0.35}, scheme);
    const QImage image = paint(frame);
    // The body shrinks and grows with the frame's scale, so the rim is taken from the frame and
    // not from the nominal 28 pixels. Sampling 1.5 pixels to either side keeps clear of the
    // antialiased edge.
    const double rim = kSize / 2 * frame.scale;
    for (const double degrees : {0.0, 90.0, 180.0, 270.0}) {
        // The badge covers the bottom-right, none of these four.
        EXPECT_EQ(pixelAt(image, along(degrees, rim - 1.5)).alpha(), 255) << degrees << " just inside the rim";
        // Only a limit and not zero, because the glow may still tint the pixels next to the body.
        EXPECT_LT(pixelAt(image, along(degrees, rim + 1.5)).alpha(), 200) << degrees << " just outside it";
    }
    // The inset is a share of the size, and the scale applies to the arc as it does to the body.
    const double arcRadius = (kSize / 2 - OrbShape::kArcInsetShare * kSize) * frame.scale;
    const double start = frame.arcStartDegrees;
    const double end = start + OrbShape::kArcSweepDegrees;
    // Stays 5 percent away from both ends, where the stroke's edge would blur the colour.
    for (const double t : {0.05, 0.5, 0.95}) {
        EXPECT_LT(distance(pixelAt(image, along(start + t * (end - start), arcRadius)), scheme.tertiary), 0.12)
            << "on the arc at " << t;
    }
    // Samples 20 degrees before the start, 20 past the end and opposite the middle. An arc swept
    // the wrong way would cover the first of these.
    for (const double degrees : {start - 20, end + 20, (start + end) / 2 + 180}) {
        EXPECT_GT(distance(pixelAt(image, along(degrees, arcRadius)), scheme.tertiary), 0.3) << "off the arc at "
                                                                                            << degrees;
    }
}

// The fractional 1.25 is the ratio at which edges fall between device pixels.
INSTANTIATE_TEST_SUITE_P(Ratios, OrbPainterTest, testing::Values(1.0, 1.25, 2.0));

// ---- The root, on the shell ------------------------------------------------------------------

class FrameJourneyTest : public ShellTest {
protected:
    // Brings up the shell first, as the root is built on its container and sized from its layout.
    // It then waits for the host to receive a window region, and runs the event loop a little
    // longer so later steps begin from a settled window.
    void startRoot() {
        start();
        root = std::make_unique<FloatingAssistant>(*container);
        root->resize(shell().state().layout()->windowSize.toSize());
        root->show();
        ASSERT_TRUE(eventually([&] { return !host->regionUpdates().empty(); }));
        processEventsFor(std::chrono::milliseconds(20));
    }
    // Needs startRoot first. The panel may not exist yet, so the wait tests the pointer before
    // asking whether it is visible and shows its size controls.
    void openWorkspace() {
        shell().openCategory(AssistantCategory::grants);
        ASSERT_TRUE(eventually(
            [&] { return root->panel() && root->panel()->isVisible() && root->panel()->showsSizeControls(); }));
        processEventsFor(std::chrono::milliseconds(20));
    }
    // The root was built on the container, so it is destroyed before the base fixture takes the
    // shell down.
    void TearDown() override {
        root.reset();
        ShellTest::TearDown();
    }
    // A file that cannot be opened reads as empty, so a wait can poll for a key before the file
    // exists.
    QByteArray storedFile() const {
        QFile file(folder.filePath("preferences.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Needs an open panel. The cast gives null if the bar's trailing widget is something else,
    // which callers assert against.
    PanelSizeMenuButton* sizeButton() const {
        return qobject_cast<PanelSizeMenuButton*>(root->panel()->dragHandle()->trailing());
    }

    std::unique_ptr<FloatingAssistant> root;
};

TEST_F(FrameJourneyTest, TwoButtonsReleasedApartGiveOneTapAndALostDragStoresTheOrb) {
    startRoot();
    OrbView* orb = root->orb();
    const QPointF c = QRectF(orb->rect()).center();
    sendMouse(orb, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
    sendMouse(orb, QEvent::MouseButtonPress, c, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    sendMouse(orb, QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::RightButton);
    // Time passes with the right button still down, so the two releases are clearly apart and
    // could be mistaken for two taps.
    processEventsFor(scaledLimit(std::chrono::milliseconds(450)));
    sendMouse(orb, QEvent::MouseButtonRelease, c, Qt::RightButton, Qt::NoButton);
    ASSERT_TRUE(eventually([&] { return shell().state().mode() == FloatingUiMode::expanded; }));
    // Waits again so that a second tap, had there been one, would have time to change the mode.
    processEventsFor(scaledLimit(std::chrono::milliseconds(450)));
    EXPECT_EQ(shell().state().mode(), FloatingUiMode::expanded) << "one gesture, one tap";

    // The fake host's cursor is set apart from the event positions; the 10 pixel move only has to
    // pass the orb's threshold of 8.
    host->setCursorPosition(QPointF(900, 500));
    sendMouse(orb, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
    sendMouse(orb, QEvent::MouseMove, c + QPointF(10, 0), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return shell().state().dragging(); }));
    host->setCursorPosition(QPointF(700, 400));
    sendMouse(orb, QEvent::MouseMove, c + QPointF(30, 0), Qt::NoButton, Qt::LeftButton);
    // Hiding ends the drag without any release event.
    root->hide();
    ASSERT_TRUE(eventually([&] { return !shell().state().dragging() && storedFile().contains("qx_orbX"); }))
        << "the cut-short drag ended and stored the orb";
    EXPECT_EQ(shell().state().mode(), FloatingUiMode::expanded) << "and tapped nothing";
}

// The bar's threshold is 6 pixels, inclusive, where the orb's is 8: 5.9 does nothing and 6 starts
// a drag.
TEST_F(FrameJourneyTest, TheBarDragsFromSixPixelsAndItsSizeButtonNeverDrags) {
    startRoot();
    openWorkspace();
    PanelDragHandle* bar = root->panel()->dragHandle();
    const QPointF at(40, FloatingAssistantPanel::kDragBarHeight / 2.0);
    sendMouse(bar, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseMove, at + QPointF(5.9, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseButtonRelease, at + QPointF(5.9, 0), Qt::LeftButton, Qt::NoButton);
    // Runs the event loop before the negative check, so a drag start that was merely queued would
    // show up.
    processEventsFor(std::chrono::milliseconds(20));
    EXPECT_FALSE(shell().state().dragging());
    sendMouse(bar, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseMove, at + QPointF(6, 0), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return shell().state().dragging(); }));
    sendMouse(bar, QEvent::MouseButtonRelease, at + QPointF(6, 0), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(eventually([&] { return !shell().state().dragging(); }));

    PanelSizeMenuButton* button = sizeButton();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(bar->dragArea().intersects(button->geometry())) << "the drag area leaves the trailing view";
    const QPointF onButton = QRectF(button->rect()).center();
    sendMouse(button, QEvent::MouseButtonPress, onButton, Qt::LeftButton, Qt::LeftButton);
    // Moves 30 pixels, five times the bar's threshold, so only the button keeping the gesture to
    // itself can prevent a drag.
    sendMouse(button, QEvent::MouseMove, onButton + QPointF(-30, 0), Qt::NoButton, Qt::LeftButton);
    processEventsFor(std::chrono::milliseconds(20));
    EXPECT_FALSE(shell().state().dragging());
    sendMouse(button, QEvent::MouseButtonRelease, onButton + QPointF(-30, 0), Qt::LeftButton, Qt::NoButton);
}

TEST_F(FrameJourneyTest, AResizeStopsAtTheSmallestPanelAndACancelledOneStoresItsSize) {
    startRoot();
    openWorkspace();
    PanelResizeGrip* grip = root->panel()->resizeGrip();
    const QPointF in = QRectF(grip->rect()).center();
    sendMouse(grip, QEvent::MouseButtonPress, in, Qt::LeftButton, Qt::LeftButton);
    // Pulls far up and left, past any sensible size, so the result must come from the lower limit
    // of 320 by 400.
    sendMouse(grip, QEvent::MouseMove, in + QPointF(-1000, -1000), Qt::NoButton, Qt::LeftButton);
    // Checked without waiting: the live size is in the preference state as soon as the move is
    // handled, while the file is written only when the resize ends.
    EXPECT_EQ(preferences().state().customPanelSize(), QSizeF(320, 400));
    processEventsFor(std::chrono::milliseconds(20));
    EXPECT_FALSE(storedFile().contains("qx_panelWidth")) << "nothing stored before the release";
    // The panel closes mid-resize (the tray's Hide does the same): the size shown is stored.
    shell().collapse();
    ASSERT_TRUE(eventually([&] { return storedFile().contains("qx_panelWidth"); }));
    EXPECT_EQ(preferences().state().customPanelSize(), QSizeF(320, 400));
}

// The size menu's button is made with the first panel that opens: it still shows a custom size
// that was set while the orb was alone, and sits in the bar of that first panel.
TEST_F(FrameJourneyTest, TheSizeMenuMadeWithTheFirstPanelShowsTheSizeSetBeforeIt) {
    startRoot();
    // The live call changes the state and the persist call writes it out; both are done before any
    // panel exists.
    preferences().setCustomPanelSizeLive(QSizeF(500, 600));
    ASSERT_TRUE(settle(preferences().persistCustomPanelSize()));
    openWorkspace();
    PanelSizeMenuButton* button = sizeButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->showsCustomSize());
    // Searches the whole widget tree, so a second button left over elsewhere would be found.
    EXPECT_EQ(root->findChildren<PanelSizeMenuButton*>().size(), 1);
}

TEST_F(FrameJourneyTest, TheSizeMenuMarksThePresetAndLargeClearsACustomSize) {
    startRoot();
    openWorkspace();
    preferences().setCustomPanelSizeLive(QSizeF(500, 600));
    ASSERT_TRUE(settle(preferences().persistCustomPanelSize()));
    PanelSizeMenuButton* button = sizeButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->showsCustomSize()) << "open_in_full";
    // While a custom size is in force no preset may carry the check mark.
    for (QAction* entry : button->menu()->entries()) EXPECT_FALSE(entry->text().endsWith(QStringLiteral("\u2713")));

    button->click();
    ASSERT_TRUE(button->menu()->isOpen());
    // The entries are Compact, Comfortable, Wide and Large, and four Downs reach the last. The
    // keys go to the button, which steers the menu while it is open.
    for (int i = 0; i < 4; ++i) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(button, &down);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(button, &enter);
    EXPECT_FALSE(button->menu()->isOpen());
    // Waits for both effects in the file, the preset written and the custom width gone, as either
    // alone would leave the stored size ambiguous.
    ASSERT_TRUE(eventually([&] {
        const QByteArray file = storedFile();
        return file.contains("large") && !file.contains("qx_panelWidth");
    })) << storedFile().toStdString();
    EXPECT_EQ(preferences().state().panelSize, PanelSizePreset::large);
    EXPECT_FALSE(preferences().state().customPanelSize().has_value());
    EXPECT_FALSE(button->showsCustomSize());
    QStringList texts;
    for (QAction* entry : button->menu()->entries()) texts << entry->text();
    // Compares the full texts, so the mark must be on Large alone, after two spaces.
    EXPECT_EQ(texts, (QStringList{"Compact", "Comfortable", "Wide", QStringLiteral("Large  \u2713")}));
}

TEST_F(FrameJourneyTest, TheContentIsClippedToTheCardAndTheShadowLiesUnderIt) {
    startRoot();
    openWorkspace();
    FloatingAssistantPanel* panel = root->panel();
    auto* square = new QWidget;
    // Makes the plain widget fill its whole rectangle with red, corners included, so any red in a
    // corner of the panel means the clipping failed.
    square->setAutoFillBackground(true);
    QPalette red = square->palette();
    red.setColor(QPalette::Window, Qt::red);
    square->setPalette(red);
    panel->setContent(square);
    processEventsFor(std::chrono::milliseconds(20));

    const QImage frame = panel->grab().toImage();
    const int w = panel->width();
    const int h = panel->height();
    const auto at = [&](int x, int y) { return pixelAt(frame, QPointF(x, y)); };
    // One pixel in from the left edge and near the bottom, inside the part that the rounded corner
    // cuts away.
    EXPECT_NE(at(1, h - 2), QColor(Qt::red)) << "bottom-left corner clipped";
    EXPECT_NE(at(w - 2, h - 2), QColor(Qt::red)) << "bottom-right corner clipped";
    EXPECT_EQ(at(w / 2, h - 40), QColor(Qt::red)) << "the content itself";

    const QImage shadow = panel->shadowLayer()->grab().toImage();
    const int m = FloatingAssistantPanel::kShadowMargin;
    // The shadow layer extends past the panel by the margin, so a panel point (x, y) is found at
    // (m + x, m + y). This one is 10 pixels below the panel's bottom edge.
    EXPECT_GT(pixelAt(shadow, QPointF(m + w / 2, m + h + 10)).alpha(), 0)
        << "the shadow below the frame";
    // The shadow must have faded out completely at the layer's corner, or its square outline would
    // show. pixelColor takes device pixels here, unlike pixelAt.
    EXPECT_EQ(shadow.pixelColor(1, 1).alpha(), 0);
}

}  // namespace
}  // namespace quillon::test
