/*
 * Sends made-up mouse, enter and leave events to a TapSurface and checks when its tap action runs
 * and what it reports about the pointer. A small probe subclass opens up the pressed and hover
 * state so the tests can read it between events. One parameterised test runs a table of press and
 * release pairs, while the others add, remove or replace nothing but the action, or let the action
 * destroy the surface. Each test builds its own surface, so no state passes between them.
 */
#include "app/features/floating_ui/widgets/base/tap_surface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

namespace quillon {
namespace {

// Shows what the surface knows of the pointer, as a subclass's paint reads it.
class ProbeSurface : public TapSurface {
public:
    using TapSurface::hovered;
    using TapSurface::pressed;
    using TapSurface::TapSurface;
};

// One press and release of the same button, with both points in the coordinates of a surface 100
// wide and 40 high. `name` becomes the test's suffix, so it must be unique and hold only letters,
// digits and underscores.
struct Gesture {
    const char* name;
    Qt::MouseButton button;
    QPoint pressAt;
    QPoint releaseAt;
    int taps;
};

class TapSurfaceGestureTest : public testing::TestWithParam<Gesture> {};

TEST_P(TapSurfaceGestureTest, TapsOnlyOnALeftPressReleasedInside) {
    const Gesture& g = GetParam();
    ProbeSurface surface;
    surface.resize(100, 40);
    int taps = 0;
    surface.setOnTap([&] { ++taps; });
    QTest::mousePress(&surface, g.button, {}, g.pressAt);
    // Another button must not even start a press, so this is checked before the release.
    EXPECT_EQ(surface.pressed(), g.button == Qt::LeftButton);
    QTest::mouseRelease(&surface, g.button, {}, g.releaseAt);
    EXPECT_FALSE(surface.pressed());
    EXPECT_EQ(taps, g.taps);
}

// The surface covers x from 0 to 99, so a release at x = 100 is the first column outside and gives
// no tap, while (90, 30) is far from the press but still inside.
INSTANTIATE_TEST_SUITE_P(
    Gestures, TapSurfaceGestureTest,
    testing::Values(Gesture{"leftInside", Qt::LeftButton, QPoint(10, 10), QPoint(90, 30), 1},
                    Gesture{"leftReleasedOutside", Qt::LeftButton, QPoint(10, 10), QPoint(150, 10), 0},
                    Gesture{"leftReleasedOnTheEdgeOutside", Qt::LeftButton, QPoint(10, 10), QPoint(100, 10), 0},
                    Gesture{"right", Qt::RightButton, QPoint(10, 10), QPoint(10, 10), 0},
                    Gesture{"middle", Qt::MiddleButton, QPoint(10, 10), QPoint(10, 10), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TapSurfaceTest, WithNoActionTakesNoTapsAndShowsTheArrow) {
    ProbeSurface surface;
    surface.resize(100, 40);
    EXPECT_FALSE(surface.isTappable());
    EXPECT_EQ(surface.cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(&surface, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(surface.pressed());

    int taps = 0;
    surface.setOnTap([&] { ++taps; });
    EXPECT_TRUE(surface.isTappable());
    EXPECT_EQ(surface.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&surface, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(taps, 1);
}

TEST(TapSurfaceTest, AnActionTakenAwayDuringAPressEndsItWithoutATap) {
    ProbeSurface surface;
    surface.resize(100, 40);
    int taps = 0;
    surface.setOnTap([&] { ++taps; });
    QTest::mousePress(&surface, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(surface.pressed());
    // An empty function takes the action away. The press has to end here, not at the release,
    // which then finds nothing to run.
    surface.setOnTap({});
    EXPECT_FALSE(surface.pressed());
    QTest::mouseRelease(&surface, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(taps, 0);
}

TEST(TapSurfaceTest, ATapMayDeleteTheSurface) {
    // Made on the heap because its own action deletes it; the QPointer turns null on destruction,
    // so the check never touches the dead object.
    auto* surface = new ProbeSurface;
    surface->resize(100, 40);
    QPointer<ProbeSurface> watch(surface);
    bool tapped = false;
    surface->setOnTap([&] {
        tapped = true;
        delete surface;
    });
    // Sent as the application sends them, which looks at the receiver only while it lives.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(surface, &press);
    // `buttons` is the state after the event, hence NoButton on a release.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(surface, &release);
    EXPECT_TRUE(tapped);
    EXPECT_TRUE(watch.isNull());
}

TEST(TapSurfaceTest, KnowsWhetherThePointerIsOver) {
    ProbeSurface surface;
    surface.resize(100, 40);
    surface.setOnTap([] {});
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&surface, &enter);
    EXPECT_TRUE(surface.hovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&surface, &leave);
    EXPECT_FALSE(surface.hovered());
}

}  // namespace
}  // namespace quillon
